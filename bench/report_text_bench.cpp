#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "log_summation.h"
#include "regional_settings.h"
#include "report_text.h"

namespace {

using rodozez::ExtendedFloat;
using rodozez::FormatReportText;
using rodozez::ReportArg;

// Written once for every counted entry of a run.
void BM_EntryLine(benchmark::State& state) {
    const rodozez::RegionalSettings settings;
    const ReportArg args[] = {std::int32_t{1000000000}, std::int32_t{1234},
                              std::int32_t{567},        std::string_view("9/9/01 1:46:40 am"),
                              std::int64_t{370200},     std::int64_t{170100}};
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatReportText(rodozez::kEntryPattern, args, settings));
}
BENCHMARK(BM_EntryLine);

// As a run writes it: the pattern read once, the line written into one reused string.
void BM_EntryLineReadOnce(benchmark::State& state) {
    const rodozez::RegionalSettings settings;
    const rodozez::ReportPattern pattern(rodozez::kEntryPattern);
    const ReportArg args[] = {std::int32_t{1000000000}, std::int32_t{1234},
                              std::int32_t{567},        std::string_view("9/9/01 1:46:40 am"),
                              std::int64_t{370200},     std::int64_t{170100}};
    std::string line;
    for (auto _ : state) {
        line.clear();
        pattern.AppendTo(line, args, settings);
        benchmark::DoNotOptimize(line.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EntryLineReadOnce);

// Written twice per run, with the largest total it can meet.
void BM_TotalsLine(benchmark::State& state) {
    const rodozez::RegionalSettings settings;
    const std::int64_t total = INT64_MAX;
    const ExtendedFloat bytes = ExtendedFloat::FromInt64(total);
    const ReportArg args[] = {total, bytes.DividedByPowerOfTwo(10), bytes.DividedByPowerOfTwo(20),
                              bytes.DividedByPowerOfTwo(30)};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FormatReportText("Incoming  : %d (%.4fKB, %.2fMB, %.1fGB)", args, settings));
}
BENCHMARK(BM_TotalsLine);

// The costliest float the filling accepts: the bound on its work, not a case the report meets.
void BM_WorstFloat(benchmark::State& state) {
    const rodozez::RegionalSettings settings;
    const ReportArg args[] = {ExtendedFloat{false, UINT64_MAX, -16455}};
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatReportText("%.4096f", args, settings));
}
BENCHMARK(BM_WorstFloat);

} // namespace
