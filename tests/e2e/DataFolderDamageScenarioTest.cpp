// Whole-app scenarios of a data folder damaged by a careless user or a hostile disk: the built app
// launched on it against the local app server. Nothing found there may stop or stall a launch;
// what is damaged is set aside as it was, once, and what is good is still posted.
#include "support/AppScenarioFixture.h"
#include "support/ImmutableFile.h"
#include "support/SetAsideCopies.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zembu {
namespace {

constexpr const char* DeviceId = "7E1F3A5C-9B2D-4E6F-8A0C-1D3E5F7A9B2C";
constexpr const char* CardsPath = "/api/v1/cards/";
constexpr const char* PlainLaunch = "wait-text QQ业务\nwait-replies\nquit\n";

class DataFolderDamageScenarioTest : public testing::AppScenarioFixture {
protected:
    DataFolderDamageScenarioTest() : AppScenarioFixture(DeviceId) {}

    void SetUp() override {
        AppScenarioFixture::SetUp();
        startServer();
    }

    std::filesystem::path outboxFile() const { return app->dataFolder() / "orders" / "outbox.json"; }

    // A free order as an earlier launch left it in the outbox.
    nlohmann::json keptOrder(const std::string& transactionId) const {
        return {{"route", CardsPath}, {"record", order("12345", 200, 6, 0, transactionId)}};
    }

    void writeOutbox(const std::string& text) const {
        std::filesystem::create_directories(outboxFile().parent_path());
        std::ofstream(outboxFile(), std::ios::binary) << text;
    }

    // The records of the orders posted, oldest first.
    nlohmann::json postedRecords() const {
        auto records = nlohmann::json::array();
        for (const auto& post : received(CardsPath))
            records.push_back(post["record"]);
        return records;
    }
};

TEST_F(DataFolderDamageScenarioTest, AFileThatIsNoRegularFileIsSetAsideUnreadAndTheLaunchGoesOn) {
    enum class Kind { NamedPipe, LinkToDevZero };
    struct Case {
        const char* file; // in the data folder
        Kind kind;
    };
    const Case cases[] = {
        {"orders/outbox.json", Kind::NamedPipe},          {"orders/outbox.json", Kind::LinkToDevZero},
        {"storekit/transactions.json", Kind::NamedPipe},  {"defaults/suite.zembu.json", Kind::LinkToDevZero},
        {"advertising-identifier.json", Kind::NamedPipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) +
                     (c.kind == Kind::NamedPipe ? ", a named pipe" : ", a link to /dev/zero"));
        freshInstall();
        auto file = app->dataFolder() / c.file;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::remove(file);
        if (c.kind == Kind::NamedPipe)
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else
            std::filesystem::create_symlink("/dev/zero", file);

        auto launch = run(PlainLaunch);
        std::vector<std::filesystem::file_type> setAside; // what is there now under a set-aside name
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().starts_with(file.filename().string() + ".damaged-"))
                setAside.push_back(entry.symlink_status().type());
        auto kind = c.kind == Kind::NamedPipe ? std::filesystem::file_type::fifo
                                              : std::filesystem::file_type::symlink;
        EXPECT_EQ(setAside, std::vector{kind}) << "renamed aside as it was";
        EXPECT_NE(launch.errors.find("(it is not a regular file) set aside as"), std::string::npos)
            << launch.errors;
    }
}

TEST_F(DataFolderDamageScenarioTest, AMemberNamedTwiceOrBytesAfterTheOutboxAreSetAsideAsTheyWere) {
    auto first = keptOrder(std::string(DeviceId) + "-first");
    auto second = keptOrder(std::string(DeviceId) + "-second");
    auto secondNamingItsRecordTwice = second.dump();
    secondNamingItsRecordTwice.insert(secondNamingItsRecordTwice.size() - 1,
                                      R"(,"record":)" + first["record"].dump());
    struct Case {
        const char* name;
        std::string outbox;
        nlohmann::json posted; // the records
    };
    const Case cases[] = {
        // The whole file is set aside: which of the two lists holds the orders is not for the app to pick.
        {"the orders named twice",
         R"({"orders": [)" + first.dump() + R"(], "orders": [)" + second.dump() + "]}",
         nlohmann::json::array()},
        {"an order naming its record twice",
         R"({"orders": [)" + first.dump() + "," + secondNamingItsRecordTwice + "]}",
         {first["record"]}},
        {"bytes after a NUL",
         R"({"orders": [)" + first.dump() + "]}" + std::string(2, '\0') + R"({"orders": [)" + second.dump() +
             "]}",
         nlohmann::json::array()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshInstall();
        server->clearReceivedRequests();
        writeOutbox(c.outbox);

        run(PlainLaunch);
        run(PlainLaunch);
        EXPECT_EQ(postedRecords(), c.posted);
        EXPECT_EQ(testing::setAsideCopies(outboxFile()), std::vector{c.outbox}) << "the bytes the file was";
    }
}

TEST_F(DataFolderDamageScenarioTest, DamageInAFileThatCannotBeReplacedIsCopiedAsideOnceOverFourLaunches) {
    auto text = R"({"orders": [)" + keptOrder(std::string(DeviceId) + "-rateQuan").dump() + ", 1]}";
    writeOutbox(text);
    testing::ImmutableFile unreplaceable(outboxFile());
    if (!unreplaceable.holds())
        GTEST_SKIP() << "this machine cannot make a file immutable";

    for (int launch = 0; launch < 4; ++launch)
        run(PlainLaunch);
    EXPECT_EQ(testing::setAsideCopies(outboxFile()), std::vector{text});
    ASSERT_FALSE(received(CardsPath).empty()) << "the good order is posted all the same";
    EXPECT_EQ(postedRecords()[0], keptOrder(std::string(DeviceId) + "-rateQuan")["record"]);
}

} // namespace
} // namespace zembu
