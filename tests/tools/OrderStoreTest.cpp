/*
 * Tests that the server takes in and keeps orders under heavy and awkward conditions. These are a
 * thousand simultaneous posts, two servers sharing one data folder, a SIGKILL right after an
 * acknowledgement, an earlier orders.json to import, and a damaged one. The helpers below fire
 * many posts at once through sendAtOnce and collect the accounts whose posts were acknowledged.
 * Each test then compares that multiset with the accounts the server later reports for the device,
 * so a lost order and a doubled one both fail the comparison.
 */
#include "AppClient.h"
#include "RequestsAtOnce.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace zembu {
namespace {

using testing::AppClient;
using testing::encrypted;
using ::testing::HasSubstr;
using testing::orderRecord;
using testing::ServerProcess;
using Json = nlohmann::json;

// Reads the whole file into a string; a file that cannot be opened gives an empty string rather
// than an error.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream input(file);
    return std::string(std::istreambuf_iterator<char>(input), {});
}

// Only the folder's own entries are looked at, not its subfolders; the prefix is matched against
// the file name alone.
std::vector<std::filesystem::path> filesStartingWith(const std::filesystem::path& folder,
                                                     const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path());
    return found;
}

// The accounts of a device's records rows, which these tests make unique to each order.
std::multiset<std::string> accountsOf(const Json& rows) {
    // A multiset, so an order stored twice shows up as a repeated account and breaks equality with
    // the acknowledged set.
    std::multiset<std::string> accounts;
    for (const auto& row : rows)
        accounts.insert(row["account"].get<std::string>());
    return accounts;
}

// Posts of `count` new orders of DEVICE-L, all in flight at once, to the given servers in turn;
// the accounts of those acknowledged (200 with {"result": "ok"}).
std::multiset<std::string> postAtOnce(const std::vector<const ServerProcess*>& servers, int count) {
    std::vector<testing::RequestAtOnce> requests;
    std::vector<std::string> accounts;
    for (int index = 0; index < count; ++index) {
        // Each order gets its own account, for example index 7 gives "100007", so accounts
        // identify orders one to one.
        accounts.push_back(std::to_string(100000 + index));
        auto record = orderRecord("DEVICE-L", 100, accounts.back(), 1000);
        // Requests go round-robin over the servers: with two servers, even indices go to the first
        // and odd ones to the second.
        requests.push_back({servers[std::size_t(index) % servers.size()]->port(),
                            testing::closingPost("/api/v1/cards/", encrypted(record.dump()))});
    }
    // sendAtOnce returns replies in request order, which is what lets replies[index] be matched
    // with accounts[index] below.
    auto replies = testing::sendAtOnce(requests, std::chrono::seconds(90));
    std::multiset<std::string> acknowledged;
    for (std::size_t index = 0; index < replies.size(); ++index) {
        const auto& reply = replies[index];
        // The parse does not throw; a body that is not JSON gives a discarded value that never
        // equals the expected object, so that post counts as not acknowledged.
        if (reply && reply->status == 200 &&
            Json::parse(reply->body, nullptr, false) == Json({{"result", "ok"}}))
            acknowledged.insert(accounts[index]);
    }
    return acknowledged;
}

// Every one of the 1000 posts must be acknowledged, and the stored accounts must equal the
// acknowledged ones exactly, with none missing or repeated.
TEST(OrderStoreTest, AThousandSimultaneousPostsAreAllTakenAndKept) {
    ServerProcess server;
    auto acknowledged = postAtOnce({&server}, 1000);
    EXPECT_EQ(acknowledged.size(), 1000u);
    EXPECT_EQ(accountsOf(AppClient(server).records("DEVICE-L")), acknowledged);
}

TEST(OrderStoreTest, TwoServersOnOneDataFolderLoseNoAcknowledgedOrder) {
    testing::TemporaryFolder data;
    std::multiset<std::string> acknowledged;
    {
        ServerProcess first({}, data.path());
        ServerProcess second({}, data.path());
        acknowledged = postAtOnce({&first, &second}, 600);
    }
    EXPECT_EQ(acknowledged.size(), 600u);
    ServerProcess fresh({}, data.path());
    EXPECT_EQ(accountsOf(AppClient(fresh).records("DEVICE-L")), acknowledged);
}

TEST(OrderStoreTest, AnAcknowledgedOrderSurvivesSigkill) {
    testing::TemporaryFolder data;
    {
        ServerProcess server({}, data.path());
        auto reply = AppClient(server).postCard(orderRecord("DEVICE-A", 100, "12345", 8000));
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        // The process is killed without a chance to flush, and the stop is expected to report the
        // killed-by-signal status 128 + SIGKILL.
        EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    }
    ServerProcess restarted({}, data.path());
    auto rows = AppClient(restarted).records("DEVICE-A");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["account"], "12345");
}

// The earlier file holds three orders, one of them repeated, and is written straight into the data
// folder before any server starts.
TEST(OrderStoreTest, AnEarlierOrdersFileIsTakenInOnceAndKeptUnderANewName) {
    testing::TemporaryFolder data;
    auto order = [](const std::string& account, const std::string& transactionId, int status) {
        auto kept =
            orderRecord("DEVICE-A", 600, account, 2000, transactionId); // taken before the catalogue check
        kept["path"] = "/api/v1/cards/";
        kept["status"] = status;
        kept["create_time"] = "2016-01-05T08:30:00Z";
        return kept;
    };
    // The repeat that the earlier version kept twice is taken in once.
    const Json earlier = {
        {"orders", {order("11111", "T1", 50), order("22222", "T2", 0), order("11111", "T1", 50)}}};
    // The test expects exactly one of the two copies of "11111" to be kept.
    std::ofstream(data.path() / "orders.json") << earlier.dump();

    auto expectTheEarlierOrders = [&](ServerProcess& server) {
        auto rows = AppClient(server).records("DEVICE-A");
        ASSERT_EQ(rows.size(), 2u);
        // The expected order of rows is 22222 first and then 11111.
        EXPECT_EQ(rows[0], Json({{"account", "22222"},
                                 {"type", 600},
                                 {"n_count", 2000},
                                 {"status", 0},
                                 {"create_time", "2016-01-05T08:30:00Z"}}));
        EXPECT_EQ(rows[1]["account"], "11111");
    };
    {
        ServerProcess server({}, data.path());
        expectTheEarlierOrders(server);
        // The server reports on its error output how many orders it took in, which is 2 of the 3
        // because of the repeat.
        EXPECT_THAT(server.errorOutput(), HasSubstr("took in 2 of the 3 orders"));
    }
    // After the server stops, orders.json is gone and exactly one renamed copy is left, whose
    // content is unchanged from what was written.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "orders.json"));
    auto imported = filesStartingWith(data.path(), "orders.json.imported-");
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(Json::parse(fileText(imported[0])), earlier);

    // Started again, and even with the file back (as after a stop before the rename), nothing doubles.
    std::filesystem::copy_file(imported[0], data.path() / "orders.json");
    // Taking in the same orders a second time must not add rows, so the same two rows are
    // expected.
    ServerProcess again({}, data.path());
    expectTheEarlierOrders(again);
}

TEST(OrderStoreTest, ADamagedOrdersFileIsSetAsideAndTheServerStartsEmpty) {
    testing::TemporaryFolder data;
    // This JSON is cut off midway, so it cannot be parsed; the server must still start with no
    // records and move the file to one "orders.json.damaged-" name.
    std::ofstream(data.path() / "orders.json") << R"({"orders": [{"device_id": )";
    ServerProcess server({}, data.path());
    EXPECT_EQ(AppClient(server).records("DEVICE-A"), Json::array());
    EXPECT_EQ(filesStartingWith(data.path(), "orders.json.damaged-").size(), 1u);
}

} // namespace
} // namespace zembu
