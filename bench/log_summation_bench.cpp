/*
 * Times reading a million-entry MRTG log: the line reader alone, then whole ParseLogFile runs over
 * a range that counts no entry and one that counts all, each on the default entry path and on the
 * reference path. All benchmarks share one log file, which MillionLineLog writes once per process.
 * Each reports bytes processed as its iterations times that file's size. Report text goes to
 * NullLog, which stores nothing, so the figures leave out any display cost.
 */
#include "log_file.h"
#include "log_summation.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// Default options with only the entry path switched to Reference, passed last to ParseLogFile in
// the reference benchmarks.
const rodozez::RunOptions kReference = [] {
    rodozez::RunOptions options;
    options.entryPath = rodozez::EntryPath::Reference;
    return options;
}();

constexpr int kEntries = 1'000'000;

// A million-entry MRTG log, newest first, written once into the temporary folder.
const std::string& MillionLineLog() {
    // The initializer runs on the first call only, which each benchmark makes before its timed
    // loop, so writing the file is never timed.
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "rodozez-bench-million.log").string();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::int64_t time = 1700000000;
        // The first line has the newest time stamp and two totals, not an entry's four rates.
        out << time << " 2786532198 3310004551\n";
        // Each entry is 300 s older than the one before, so the last is 1700000000 - 999999 * 300
        // = 1400000300. With i below 1,000,000 no modulus wraps, so the rates are simply 1000+i,
        // 2000+i, 3000+i and 4000+i.
        for (int i = 0; i < kEntries; ++i, time -= 300)
            out << time << ' ' << 1000 + i % 9000000 << ' ' << 2000 + i % 7000000 << ' '
                << 3000 + i % 9000000 << ' ' << 4000 + i % 7000000 << '\n';
        return file;
    }();
    return path;
}

std::int64_t FileSize(const std::string& path) {
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

class NullLog final : public rodozez::ReportLog {
public:
    // Both appends only keep their text from being optimized away.
    void Append(std::string_view line) override { benchmark::DoNotOptimize(line.data()); }
    void AppendLines(std::string_view lines) override { benchmark::DoNotOptimize(lines.data()); }
};

// Finding the lines alone.
void BM_ReadLines(benchmark::State& state) {
    const std::string& path = MillionLineLog();
    for (auto _ : state) {
        // The file is opened and closed inside the loop, so each iteration pays for the open as
        // well as the scan.
        rodozez::LogFile file(path);
        std::string_view line;
        std::size_t lines = 0;
        while (file.ReadLine(line))
            ++lines;
        file.Close();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

// A whole run whose range holds no entry: every line is split and its time stamp read.
void BM_RunCountingNothing(benchmark::State& state) {
    const std::string& path = MillionLineLog();
    NullLog log;
    for (auto _ : state)
        rodozez::ParseLogFile(path, 1.0, 2.0, rodozez::CurrentRegionalSettings(), log);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_RunCountingNothing)->Unit(benchmark::kMillisecond);

// A whole run that counts every entry but the first: each gets its report line.
void BM_RunCountingEverything(benchmark::State& state) {
    const std::string& path = MillionLineLog();
    NullLog log;
    for (auto _ : state)
        rodozez::ParseLogFile(path, 0.0, 100000.0, rodozez::CurrentRegionalSettings(), log);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_RunCountingEverything)->Unit(benchmark::kMillisecond);

// The two runs above with every line read by the reference path, for the fast path's share.
void BM_ReferenceRunCountingNothing(benchmark::State& state) {
    const std::string& path = MillionLineLog();
    NullLog log;
    for (auto _ : state)
        rodozez::ParseLogFile(path, 1.0, 2.0, rodozez::CurrentRegionalSettings(), log, kReference);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ReferenceRunCountingNothing)->Unit(benchmark::kMillisecond);

void BM_ReferenceRunCountingEverything(benchmark::State& state) {
    const std::string& path = MillionLineLog();
    NullLog log;
    for (auto _ : state)
        rodozez::ParseLogFile(path, 0.0, 100000.0, rodozez::CurrentRegionalSettings(), log,
                              kReference);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ReferenceRunCountingEverything)->Unit(benchmark::kMillisecond);

} // namespace
