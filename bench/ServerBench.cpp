// The local app server (zembu-server) on a loopback port: one order post with an empty store and
// with 6,200 orders kept, and one request on a kept-alive connection against one on a new
// connection.

#include "platform/crypto/Aes128Cbc.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace zembu {
namespace {

using Json = nlohmann::json;
using testing::ServerProcess;

const httplib::Headers AppHeaders = {
    {"App-ID", "1000"}, {"App-Version", "1.0"}, {"App-DeviceId", "BENCH-DEVICE"}};

Json orderRecord(int index) {
    return {{"device_id", "BENCH-DEVICE"},
            {"card_type", 100},
            {"account", "1234567890"},
            {"n_balance", 18},
            {"n_count", 8000},
            {"transaction_id", "BENCH-" + std::to_string(index)}};
}

std::string encryptedOrder(int index) {
    static const auto settings = ServerProcess::developmentSettings();
    auto cipher = Aes128Cbc::encrypt(orderRecord(index).dump(), settings["AESKey"].get<std::string>(),
                                     settings["AESIV"].get<std::string>());
    return std::string(cipher->begin(), cipher->end());
}

// An orders.json of an earlier run holding `count` orders, which the server takes in at start.
void writeEarlierOrders(const std::filesystem::path& dataFolder, int count) {
    if (count == 0)
        return;
    auto orders = Json::array();
    for (int index = 0; index < count; ++index) {
        auto order = orderRecord(-1 - index);
        order["path"] = "/api/v1/cards/";
        order["status"] = 50;
        order["create_time"] = "2016-01-05T08:30:00Z";
        orders.push_back(std::move(order));
    }
    std::filesystem::create_directories(dataFolder);
    std::ofstream(dataFolder / "orders.json") << Json{{"orders", orders}}.dump();
}

// One new order a post, each on a new connection.
void BM_OrderPost(benchmark::State& state) {
    testing::TemporaryFolder data;
    writeEarlierOrders(data.path(), int(state.range(0)));
    ServerProcess server({}, data.path());
    httplib::Client client("127.0.0.1", server.port());
    int index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto body = encryptedOrder(index++);
        state.ResumeTiming();
        auto reply = client.Post("/api/v1/cards/", AppHeaders, body, "application/json");
        if (!reply || reply->status != 200) {
            state.SkipWithError("the order was not taken");
            break;
        }
    }
}
// A fixed count of posts, so that the store stays near the size it started with.
BENCHMARK(BM_OrderPost)
    ->ArgName("kept_orders")
    ->Arg(0)
    ->Arg(6200)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

enum Connection { NewConnection = 0, KeptAlive = 1 };

// The online parameters, asked again and again on one kept-alive connection or on a new one each time.
void BM_Request(benchmark::State& state) {
    ServerProcess server;
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(state.range(0) == KeptAlive);
    for (auto _ : state) {
        auto reply = client.Get("/api/v1/online_params?device_id=BENCH-DEVICE", AppHeaders);
        if (!reply || reply->status != 200) {
            state.SkipWithError("no reply");
            break;
        }
    }
}
BENCHMARK(BM_Request)
    ->ArgName("kept_alive")
    ->Arg(NewConnection)
    ->Arg(KeptAlive)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zembu
