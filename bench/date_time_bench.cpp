// What writing one entry's date and time costs, under the default settings (12-hour clock,
// "m/d/yy") and under day-month-year ("dd.MM.yyyy hh:mm:ss").
#include <benchmark/benchmark.h>

#include <cstdint>

#include "date_time.h"
#include "regional_settings.h"

namespace {

using namespace rodozez;

RegionalSettings DayMonthYear() {
    RegionalSettings settings;
    settings.DatePicture = "dd.MM.yyyy";
    settings.DateMark = ".";
    settings.TimeMark = ":";
    settings.HourLeadingZero = true;
    settings.TwentyFourHour = true;
    settings.TimePicture = "hh:mm:ss";
    return settings;
}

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
