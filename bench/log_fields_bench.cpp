#include "log_fields.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

namespace {

// A typical MRTG entry: time stamp, average in and out, maximum in and out.
constexpr std::string_view kEntryLine = "1700000000 12345 67890 123456 789012";

void BM_SplitFields(benchmark::State& state) {
    rodozez::FieldList fields;
    for (auto _ : state) {
        rodozez::SplitFields(kEntryLine, fields);
        benchmark::DoNotOptimize(fields.Size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kEntryLine.size()));
}
BENCHMARK(BM_SplitFields);

// What a run does with a counted entry: split, then read the time stamp and both rates.
void BM_SplitAndParseEntry(benchmark::State& state) {
    rodozez::FieldList fields;
    for (auto _ : state) {
        rodozez::SplitFields(kEntryLine, fields);
        const std::int64_t time = rodozez::ParseInt64(fields[0]);
        const std::int32_t in = rodozez::ParseInt32(fields[1]);
        const std::int32_t out = rodozez::ParseInt32(fields[2]);
        benchmark::DoNotOptimize(time);
        benchmark::DoNotOptimize(in);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kEntryLine.size()));
}
BENCHMARK(BM_SplitAndParseEntry);

} // namespace
