/*
 * Checks how the server behaves at start-up when it must refuse to start and when outside input
 * should change what it uses. The cases cover bad settings, bad flags or bad environment values,
 * unusable data folders, and an orders file it does not recognise. The refusals run through
 * failedStart, which expects ServerProcess to throw StartFailure and returns its exit status and
 * error output. Each settings case writes its own settings file, built from the development
 * settings with one key changed or removed. Other tests start real servers with a flag or
 * environment variable and check signatures or decryption against it.
 */
#include "AppClient.h"
#include "PaymentServiceClient.h"
#include "platform/crypto/Aes128Cbc.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RegularFile.h"
#include "platform/json/ShallowJson.h"
#include "support/ReadOnlyFolder.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <optional>
#include <sys/stat.h>

namespace zembu {
namespace {

using testing::AppClient;
using ::testing::HasSubstr;
using testing::md5Hex;
using ::testing::Not;
using testing::PaymentServiceClient;
using testing::ServerProcess;
using Json = nlohmann::json;

// An environment variable set for one test and restored after it.
class ScopedEnvironment {
public:
    // Any earlier value is saved before setting the new one, so the destructor can put it back.
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        // A variable that did not exist before is removed again, not left set to an empty string.
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

class ServerStartTest : public ::testing::Test {
protected:
    std::string writeFile(const std::string& name, const std::string& contents) {
        auto file = m_folder.path() / name;
        std::ofstream(file) << contents;
        return file.string();
    }
    // A null value removes the key, which is how the "is missing" cases are made; any other value
    // replaces it.
    std::string settingsWith(const char* key, const Json& value) {
        auto settings = ServerProcess::developmentSettings();
        if (value.is_null())
            settings.erase(key);
        else
            settings[key] = value;
        // Every call writes a new numbered file. All the cases are built before any server runs,
        // so a shared name would leave every case reading the last settings written.
        return writeFile("settings-" + std::to_string(++m_settingsFiles) + ".json", settings.dump());
    }

    std::string namedPipe(const std::string& name) {
        auto file = m_folder.path() / name;
        // EXPECT rather than ASSERT: the test goes on and the case that uses the pipe then fails
        // with its own message.
        EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
        return file.string();
    }

    // The exit status and error output of a server that must not start. It stops at once; one still
    // running after StopsAtOnce is hung (opening a named pipe, reading a file without end), and is
    // killed so that the case fails rather than waits.
    static std::pair<int, std::string> failedStart(const std::vector<std::string>& flags,
                                                   const std::filesystem::path& data = {}) {
        // A refusal is expected to come well within this time; a start that hangs is cut off at
        // this limit and counts as a failure.
        constexpr auto StopsAtOnce = std::chrono::seconds(5);
        try {
            // Getting past the constructor means the server did start; it is stopped when the try
            // block ends and the case is marked failed.
            ServerProcess server(flags, data, StopsAtOnce);
        } catch (const ServerProcess::StartFailure& failure) {
            return {failure.exitStatus, failure.what()};
        }
        // The returned status 0 and empty output also fail the caller's checks on status and
        // message.
        ADD_FAILURE() << "the server started";
        return {0, ""};
    }

    testing::TemporaryFolder m_folder;
    int m_settingsFiles = 0;
};

TEST_F(ServerStartTest, BadSettingsAndFlagsStopItWithStatus2NamingThem) {
    // 1,048,576 characters, to check that an overlong value is rejected and is not echoed whole.
    const std::string megabyte(1 << 20, 'a');
    auto folder = (m_folder.path() / "a-folder").string();
    std::filesystem::create_directories(folder);
    auto pipe = namedPipe("a-pipe");
    auto endless = (m_folder.path() / "endless.json").string();
    // A symlink to /dev/zero is endless and is not a regular file, so it must be refused before
    // any read starts.
    std::filesystem::create_symlink("/dev/zero", endless);
    auto huge = writeFile("huge.json", "");
    // The file is made one byte over RegularFile::MaxSize without writing any data.
    std::filesystem::resize_file(huge, RegularFile::MaxSize + 1);
    // One level deeper than ShallowJson::MaxDepth allows, written as matching brackets.
    auto tooDeep = writeFile("too-deep.json", std::string(ShallowJson::MaxDepth + 1, '[') +
                                                  std::string(ShallowJson::MaxDepth + 1, ']'));
    struct Case {
        std::vector<std::string> flags;
        std::string named;
        std::string secret = ""; // a value that must not be shown
    };
    // Each case gives the flags, a part of the message that must appear, and optionally a value
    // that must not.
    const Case cases[] = {
        {{"--settings", settingsWith("AESKey", nullptr)}, "AESKey is missing"},
        {{"--settings", settingsWith("AESKey", "tooShortSecret")},
         "AESKey is malformed; expected 16 printable ASCII",
         "tooShortSecret"},
        {{"--settings", settingsWith("AESKey", megabyte)},
         "AESKey is malformed; expected 16 printable ASCII"},
        {{"--settings", settingsWith("AESIV", "31415926535897ab")},
         "AESIV is malformed; expected 16 decimal digits",
         "31415926535897ab"},
        {{"--settings", settingsWith("IpaynowAppID", 1450000000000001)}, "IpaynowAppID is not a text"},
        {{"--settings", settingsWith("IpaynowAppID", "145000000000001")},
         "IpaynowAppID \"145000000000001\" is malformed; expected 16"},
        {{"--settings", settingsWith("IpaynowAppID", megabyte)}, "IpaynowAppID \"aaa"},
        {{"--settings", settingsWith("IpaynowSignSecret", nullptr)}, "IpaynowSignSecret is missing"},
        {{"--settings", settingsWith("IpaynowSignSecret", "")},
         "IpaynowSignSecret is malformed; expected a text of 1 to 256"},
        {{"--settings", settingsWith("IpaynowSignSecret", megabyte)},
         "IpaynowSignSecret is malformed; expected a text of 1 to 256"},
        {{"--sign-secret", megabyte.substr(0, 100'000)},
         "IpaynowSignSecret (from --sign-secret) is malformed; expected a text of 1 to 256"}, // an argument's
                                                                                              // limit
        {{"--sign-secret", ""}, "IpaynowSignSecret (from --sign-secret) is malformed"},
        {{"--settings", settingsWith("BeeCloudAppID", nullptr)}, "BeeCloudAppID is missing"},
        {{"--settings", settingsWith("BeeCloudAppID", "C5D1CBA1-5E3F-4BA0-941D-9B0A371FE719")},
         "BeeCloudAppID \"C5D1CBA1-5E3F-4BA0-941D-9B0A371FE719\" is malformed; expected a UUID in "
         "lower-case"},
        {{"--settings", settingsWith("BeeCloudAppID", megabyte)}, "BeeCloudAppID \"aaa"},
        {{"--settings", settingsWith("BeeCloudMasterSecret", nullptr)}, "BeeCloudMasterSecret is missing"},
        {{"--settings", settingsWith("BeeCloudMasterSecret", "7e0f4c2a-91d3-4b58-a6e2-3c5d8f1b9a0")},
         "BeeCloudMasterSecret is malformed; expected a UUID in lower-case",
         "7e0f4c2a-91d3-4b58-a6e2-3c5d8f1b9a0"},
        {{"--settings", settingsWith("BeeCloudMasterSecret", megabyte)},
         "BeeCloudMasterSecret is malformed; expected a UUID in lower-case"},
        // A setting the server does not use is checked all the same, as the app checks it.
        {{"--settings", settingsWith("StorePageURL", "http://host/a page")},
         "StorePageURL \"http://host/a page\""},
        {{"--settings", writeFile("broken.json", "{\"AESKey\": ")}, "is not a JSON object"},
        {{"--settings", writeFile("list.json", "[]")}, "is not a JSON object"},
        {{"--settings", (m_folder.path() / "absent.json").string()}, "cannot read the settings file"},
        {{"--settings", folder}, "cannot read the settings file " + folder + ": it is a folder"},
        {{"--bogus"}, "unknown flag \"--bogus\""},
        {{"--port", "70000"}, "--port needs a whole number"},
        {{"--status", "one"}, "--status needs a whole number"},
        {{"--fault", "explode"}, "--fault needs none, html"},
        {{"--fault"}, "--fault needs a value"},
        {{"--online-params", writeFile("params.json", "{status: 1}")}, "online parameters file"},
        {{"--online-params", writeFile("array.json", "[1]"), "--show-bmob"},
         "need the online parameters to be"},
        {{"--online-params", folder}, "online parameters file " + folder + " is a folder"},
        {{"--online-params", pipe},
         "online parameters file " + pipe + " cannot be read: it is not a regular file"},
        {{"--online-params", endless},
         "online parameters file " + endless + " cannot be read: it is not a regular file"},
        {{"--online-params", tooDeep},
         "online parameters file " + tooDeep + " cannot be used: JSON nested deeper than 32 levels"},
        {{"--seed-records", writeFile("seed.json", "{\"data\": []}")}, "must hold a JSON array of objects"},
        {{"--seed-records", folder}, "seed records file " + folder + " is a folder"},
        {{"--seed-records", pipe}, "seed records file " + pipe + " cannot be read: it is not a regular file"},
        {{"--seed-records", huge}, "seed records file " + huge + " cannot be read: it is larger than 16 MB"},
    };
    // Each case starts its own server with its own flags, and every case must end with exit status
    // 2.
    for (const auto& [flags, named, secret] : cases) {
        auto [status, output] = failedStart(flags);
        EXPECT_EQ(status, 2) << named;
        EXPECT_THAT(output, HasSubstr(named));
        // Output under 2000 bytes shows the megabyte values are at most partly quoted. The AppID
        // cases expect only their first characters to appear.
        EXPECT_LT(output.size(), 2000u) << named << ": a value is never shown";
        // Only the cases that name a secret check that it is absent from the output.
        if (!secret.empty()) {
            EXPECT_THAT(output, Not(HasSubstr(secret))) << "a secret is never shown";
        }
    }
}

// With --sign-secret, the server signs orders and checks the Ipaynow service's notifications with the
// flag's secret, never the file's, whether or not the file holds one.
TEST_F(ServerStartTest, TheSignSecretFlagStandsInForTheSetting) {
    // The file's own secret, used below as the wrong secret once the flag is given.
    const auto development = ServerProcess::developmentSettings();
    const auto fileSecret = development["IpaynowSignSecret"].get<std::string>();
    const std::string flagSecret = "s3cret-of-the-flag";
    const std::string signPath =
        "/api/v1/purchase/ipaynow_sign/" + development["IpaynowAppID"].get<std::string>();
    const auto notification = PaymentServiceClient::ipaynowNotification(
        "20160105083000123", PaymentServiceClient::orderFields("DEVICE-S", "12345"));
    // The order's own pre-sign text: the notification's fields without the payment's outcome.
    auto presignFields = notification;
    // The order's text to sign is the notification's fields without the two that describe the
    // payment's outcome.
    presignFields.erase("transStatus");
    presignFields.erase("nowPayOrderNo");
    const auto presign = PaymentServiceClient::ipaynowSignedText(presignFields);
    struct Case {
        const char* what;
        std::string settings;
    };
    const Case cases[] = {
        {"the file holds a secret of its own", settingsWith("IpaynowSignSecret", fileSecret)},
        {"the file holds none", settingsWith("IpaynowSignSecret", nullptr)},
    };
    for (const auto& [what, settings] : cases) {
        SCOPED_TRACE(what);
        // Both cases pass the same flag secret, and differ only in whether the settings file has
        // its own.
        ServerProcess server({"--settings", settings, "--sign-secret", flagSecret});
        AppClient app(server);
        auto signature = app.http().Post(signPath, "sign_data=" + NSURL::percentEscape(presign),
                                         "application/x-www-form-urlencoded");
        ASSERT_TRUE(signature);
        // The sign endpoint must answer with the MD5 of the text joined to the flag's secret,
        // which proves the flag's secret is in use.
        EXPECT_EQ(Json::parse(signature->body, nullptr, false),
                  Json({{"data", md5Hex(presign + "&" + flagSecret)}}))
            << signature->body;

        PaymentServiceClient service(server);
        // A notification signed with the file's secret must be refused with 401 and must store
        // nothing for the device.
        auto withFileSecret =
            service.postIpaynow(PaymentServiceClient::signedIpaynowForm(notification, fileSecret));
        ASSERT_TRUE(withFileSecret);
        EXPECT_EQ(withFileSecret->status, 401) << withFileSecret->body;
        EXPECT_EQ(app.records("DEVICE-S"), Json::array());

        // The same notification signed with the flag's secret is accepted and stores exactly one
        // order.
        auto withFlagSecret =
            service.postIpaynow(PaymentServiceClient::signedIpaynowForm(notification, flagSecret));
        ASSERT_TRUE(withFlagSecret);
        EXPECT_EQ(withFlagSecret->status, 200) << withFlagSecret->body;
        EXPECT_EQ(app.records("DEVICE-S").size(), 1u);
    }
}

TEST_F(ServerStartTest, EnvironmentOverridesTheSettingsFile) {
    {
        // The test relies on the server process seeing this test process's environment; the bad
        // value must stop it with the variable's name in the message.
        ScopedEnvironment badVector("ZEMBU_AESIV", "not digits here!");
        auto [status, output] = failedStart({});
        EXPECT_EQ(status, 2);
        EXPECT_THAT(output, HasSubstr("AESIV (from ZEMBU_AESIV) is malformed; expected 16 decimal digits"));
    }
    // This variable stays set for the rest of the test, so the server started next uses this key
    // in place of the file's.
    ScopedEnvironment key("ZEMBU_AESKey", "0123456789abcdef");
    ServerProcess server;
    httplib::Client client("127.0.0.1", server.port());
    auto iv = ServerProcess::developmentSettings()["AESIV"].get<std::string>();
    auto record =
        R"({"device_id":"D","card_type":100,"account":"12345","n_balance":6,"n_count":8000,"transaction_id":"T"})";
    // Only the key from the environment decrypts: a record encrypted with it is accepted with 200,
    // and one encrypted with the other key gets 400. Both use the development settings' IV.
    for (auto [key, status] : {std::pair{"0123456789abcdef", 200}, std::pair{"zembu-dev-key-01", 400}}) {
        auto cipher = Aes128Cbc::encrypt(record, key, iv);
        auto reply =
            client.Post("/api/v1/cards/", std::string(cipher->begin(), cipher->end()), "application/json");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, status) << key;
    }
}

// The orders file here parses as JSON but has a number for the account. The server is expected to
// stop with status 1 rather than 2 and not touch the file.
TEST_F(ServerStartTest, AnOrdersFileOfAnotherShapeIsLeftAloneAndStopsIt) {
    auto data = m_folder.path() / "data";
    std::filesystem::create_directories(data);
    const std::string foreign = R"({"orders": [{"account": 12345}]})";
    std::ofstream(data / "orders.json") << foreign;

    auto [status, output] = failedStart({}, data);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(output, HasSubstr("orders.json does not hold the server's orders"));
    // The file must be unchanged byte for byte, not renamed or set aside the way a damaged file
    // is.
    std::ifstream kept(data / "orders.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), foreign);
}

TEST_F(ServerStartTest, ADataFolderItCannotUseOrANonsenseReadBudgetStopsItWithStatus2NamingIt) {
    // A plain file, used both as a data folder and as the parent of one.
    auto file = std::filesystem::path(writeFile("a-file", ""));
    auto readOnly = m_folder.path() / "read-only";
    auto readOnlyWithOrders = m_folder.path() / "read-only-with-orders";
    std::filesystem::create_directories(readOnly);
    {
        // This must run before the folder is made read-only below, so it already holds orders when
        // locked.
        ServerProcess earlier({}, readOnlyWithOrders); // leaves its orders.sqlite behind
    }
    // An orders.json of an earlier version that is not a file to read.
    auto pipeAsOrders = m_folder.path() / "pipe-as-orders";
    std::filesystem::create_directories(pipeAsOrders);
    namedPipe("pipe-as-orders/orders.json");
    auto folderAsOrders = m_folder.path() / "folder-as-orders";
    std::filesystem::create_directories(folderAsOrders / "orders.json");
    // The read-only cases are added only when holds() says both folders really are read-only.
    testing::ReadOnlyFolder lockedEmpty(readOnly);
    testing::ReadOnlyFolder lockedWithOrders(readOnlyWithOrders);
    auto unusable = [](const std::filesystem::path& data) {
        return "the data folder " + data.string() + " cannot be used";
    };
    struct Case {
        std::vector<std::string> flags;
        std::filesystem::path data;
        std::string named;
    };
    std::vector<Case> cases = {
        {{}, file, unusable(file)},
        {{}, file / "data", unusable(file / "data")},
        {{}, pipeAsOrders, (pipeAsOrders / "orders.json").string() + ": it is not a regular file"},
        {{}, folderAsOrders, (folderAsOrders / "orders.json").string() + ": it is a folder"},
    };
    if (lockedEmpty.holds() && lockedWithOrders.holds()) {
        cases.push_back({{}, readOnly, unusable(readOnly)});
        cases.push_back({{}, readOnly / "data", unusable(readOnly / "data")});
        cases.push_back({{}, readOnlyWithOrders, unusable(readOnlyWithOrders)});
    }
    // Out of range (0, -1, 3601), not whole (1.5), not a number ("ten") and empty all give the
    // same message.
    for (const char* budget : {"0", "-1", "3601", "1.5", "ten", ""})
        cases.push_back({{"--read-budget", budget}, {}, "--read-budget needs a whole number from 1 to 3600"});
    // Every case, whether about the folder or the budget, must stop the server with status 2 and
    // name the problem.
    for (const auto& [flags, data, named] : cases) {
        auto [status, output] = failedStart(flags, data);
        EXPECT_EQ(status, 2) << named;
        EXPECT_THAT(output, HasSubstr(named));
    }
}

} // namespace
} // namespace zembu
