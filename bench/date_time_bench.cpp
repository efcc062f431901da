// What writing one entry's date and time costs, under the default settings (12-hour clock,
// "m/d/yy") and under day-month-year ("dd.MM.yyyy hh:mm:ss").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "date_time.h"
#include "example_settings.h"
#include "regional_settings.h"

namespace {

using namespace rodozez;

using examples::DayMonthYear;

// Five-minute entries, as an MRTG log holds them, from 2001-09-09 on.
void RunEntries(benchmark::State& state, const RegionalSettings& settings) {
    std::int32_t stamp = 1000000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DateTimeText(UnixToDateTime(stamp), settings));
        stamp += 300;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DateTimeTextDefaults(benchmark::State& state) {
    RunEntries(state, RegionalSettings{});
}
BENCHMARK(BM_DateTimeTextDefaults);

void BM_DateTimeTextDayMonthYear(benchmark::State& state) {
    RunEntries(state, DayMonthYear());
}
BENCHMARK(BM_DateTimeTextDayMonthYear);

// As a run writes them: one writer for all entries, each text into one reused string, the
// parts found from the stamp.
void RunWriter(benchmark::State& state, const RegionalSettings& settings) {
    DateTimeWriter writer(settings);
    std::string text;
    std::int32_t stamp = 1000000000;
    for (auto _ : state) {
        text.clear();
        writer.AppendTo(text, SplitUnixTime(stamp));
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
        stamp += 300;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DateTimeWriterDefaults(benchmark::State& state) {
    RunWriter(state, RegionalSettings{});
}
BENCHMARK(BM_DateTimeWriterDefaults);

void BM_DateTimeWriterDayMonthYear(benchmark::State& state) {
    RunWriter(state, DayMonthYear());
}
BENCHMARK(BM_DateTimeWriterDayMonthYear);

void BM_UnixToDateTime(benchmark::State& state) {
    std::int32_t stamp = 1000000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(UnixToDateTime(stamp));
        stamp += 300;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnixToDateTime);

} // namespace
