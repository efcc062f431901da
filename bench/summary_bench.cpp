#include "period_calendar.h"
#include "summary.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A log as MRTG keeps it, 2,537 entries: a day of 5-minute averages, a week of half hours, two
// months of 2 hours and two years of days, each with 64-bit rates of a busy 10G port.
std::string MrtgSizedLog() {
    constexpr std::int64_t kNewest = 1767225600;
    std::string log = std::to_string(kNewest) + " 123456789012 98765432109\n";
    std::int64_t time = kNewest;
    std::int64_t rate = 0;
    const std::pair<std::int64_t, int> sections[] = {
        {300, 600}, {1800, 600}, {7200, 600}, {86400, 737}};
    for (const auto& [spacing, count] : sections) {
        for (int i = 0; i < count; ++i, time -= spacing) {
            rate = (rate * 7919 + 104729) % 1250000000; // up to 10 Gbit/s
            log += std::to_string(time) + ' ' + std::to_string(rate) + ' ' +
                   std::to_string(rate / 3) + ' ' + std::to_string(rate + 1000) + ' ' +
                   std::to_string(rate / 3 + 1000) + '\n';
        }
    }
    return log;
}

// The log held in memory: the summary's own cost, without the file.
void BM_SummarizeMrtgLogByDay(benchmark::State& state) {
    const std::string log = MrtgSizedLog();
    const rodozez::FixedLengthPeriods days(86400);
    for (auto _ : state)
        benchmark::DoNotOptimize(rodozez::SummarizeLogText(log, {}, days));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_SummarizeMrtgLogByDay)->Unit(benchmark::kMicrosecond);

// The same from a file in the page cache: what each log of a configuration costs.
void BM_SummarizeMrtgLogFileByDay(benchmark::State& state) {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "rodozez-bench-mrtg.log").string();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << MrtgSizedLog();
        return file;
    }();
    const rodozez::FixedLengthPeriods days(86400);
    for (auto _ : state)
        benchmark::DoNotOptimize(rodozez::SummarizeLog(path, {}, days));
}
BENCHMARK(BM_SummarizeMrtgLogFileByDay)->Unit(benchmark::kMicrosecond);

} // namespace
