// Reading a file of entries of the data folder at launch when most of its entries are damaged:
// one good order among N entries that cannot be read, left out and set aside with a copy of the
// file. The goal is time in proportion to the file's size: 160,000 entries take about 16 times
// as long as 10,000, whether the entries are refused by the outbox's check (a bare number) or
// damaged within (a member named twice).

#include "platform/foundation/JsonFile.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <fstream>

namespace zembu {
namespace {

const std::string GoodOrder = R"({"route": "/api/v1/cards/", "record": {"transaction_id": "1"}})";
const char* const DamagedEntries[] = {"1", R"({"route": "a", "route": "b", "record": {}})"};

std::string outboxText(int damaged, const std::string& entry) {
    std::string text = R"({"orders": [)" + GoodOrder;
    for (int index = 0; index < damaged; ++index)
        text += ",\n" + entry;
    return text + "]}";
}

// The outbox's check of an entry.
bool isOrder(const nlohmann::json& kept) {
    return kept.is_object() && kept.contains("route") && kept["route"].is_string() &&
           kept.contains("record") && kept["record"].is_object();
}

void BM_ReadFileOfDamagedEntries(benchmark::State& state) {
    testing::TemporaryFolder folder;
    auto file = folder.path() / "outbox.json";
    const auto text = outboxText(int(state.range(0)), DamagedEntries[state.range(1)]);
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        state.ResumeTiming();
        auto outbox = JsonFile::loadCollection(file, {.key = "orders", .isEntry = isOrder});
        if (outbox["orders"].size() != 1)
            state.SkipWithError("the good order was not read");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadFileOfDamagedEntries)
    ->ArgsProduct({{10000, 160000}, {0, 1}})
    ->ArgNames({"entries", "named-twice"})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zembu
