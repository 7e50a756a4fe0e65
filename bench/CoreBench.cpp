/*
 * Two micro-benchmarks of app work. One encrypts a JSON order record with AES-128-CBC. The other
 * parses a records reply and then reads each row. Both report bytes processed per iteration, so
 * their throughput can be compared across input sizes.
 */
#include "platform/crypto/Aes128Cbc.h"
#include "platform/json/JsonValue.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace zembu {
namespace {

// One order record as the app posts it, encrypted with a key and vector of the settings' forms.
void BM_EncryptOrderRecord(benchmark::State& state) {
    // The record is serialised once, outside the timed loop, so only the encryption is measured;
    // its size is the byte count reported for each iteration.
    const std::string record = nlohmann::json{
        {"device_id", "9A1DBEC1-C4C1-4422-865B-2073738CDE05"},
        {"card_type", 100},
        {"account", "1234567890"},
        {"n_balance", 18},
        {"n_count", 8000},
        {"transaction_id",
         "1000000187654321"}}.dump();
    for (auto _ : state) {
        auto cipher = Aes128Cbc::encrypt(record, "zembu-dev-key-01", "3141592653589793");
        benchmark::DoNotOptimize(cipher);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(record.size()));
}
BENCHMARK(BM_EncryptOrderRecord);

std::string recordsReply(int rows) {
    nlohmann::json data = nlohmann::json::array();
    // Fields cycle with the row index. For row 7, type is 100*(1+7%5)=300, n_count is
    // 1000*(1+7%10)=8000 and status is (7%4)*50=150.
    for (int i = 0; i < rows; ++i)
        data.push_back({{"account", std::to_string(100000 + i)},
                        {"type", 100 * (1 + i % 5)},
                        {"n_count", 1000 * (1 + i % 10)},
                        {"status", (i % 4) * 50},
                        {"create_time", "2016-01-05T08:30:00+08:00"}});
    return nlohmann::json{{"data", data}}.dump();
}

// The records tab's work on one reply: parse it, then read every row's five fields.
void BM_ReadRecordsReply(benchmark::State& state) {
    const std::string body = recordsReply(int(state.range(0)));
    for (auto _ : state) {
        auto reply = JsonValue::parse(body);
        std::int64_t sum = 0;
        std::size_t characters = 0;
        auto rows = (*reply)["data"].array();
        for (const auto& row : *rows) {
            // The string lengths and integer sums go to DoNotOptimize, so the field reads cannot
            // be dropped as unused.
            characters += row["account"].stringValue().size() + row["create_time"].stringValue().size();
            sum += row["type"].intValue() + row["n_count"].intValue() + row["status"].intValue();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(characters);
    }
    // Counting the bytes of the reply body makes the rate read as parse-and-read throughput of the
    // JSON text.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}
BENCHMARK(BM_ReadRecordsReply)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zembu
