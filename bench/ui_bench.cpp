// A 1,000,000-entry run into the main window as the Open command runs it (on the worker thread,
// the lines shown in the memo and the window painted), against the same run into a plain list
// of strings; and 100,000 and 1,000,000 report lines appended straight into a shown memo, with
// the memory they take. Run on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise;
// the log's path is printed so that rodozez-sum can be timed on the same file
// (bench/ui_run_bench.sh).
#include <QApplication>
#include <QFontDatabase>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "load_first_last_date.h"
#include "log_summation.h"
#include "main_window.h"
#include "memo.h"
#include "resident_memory.h"

namespace {

constexpr int kEntries = 1'000'000;
constexpr std::size_t kBatchBytes = 1024 * 1024;
// A range that holds every entry of the log below.
constexpr rodozez::TDateTime kFrom = 0.0;
constexpr rodozez::TDateTime kTo = 100000.0;

// The log, newest first, written once into the temporary folder; its path is printed so the
// command line can be timed on the very same file.
const std::string& MillionEntryLog() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "rodozez-ui-bench-1m.log").string();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::int64_t time = 1700000000;
        out << time << " 2786532198 3310004551\r\n";
        for (int i = 0; i < kEntries; ++i, time -= 300)
            out << time << ' ' << 1000 + i % 9000000 << ' ' << 2000 + i % 7000000 << ' '
                << 3000 + i % 9000000 << ' ' << 4000 + i % 7000000 << "\r\n";
        std::cerr << "log: " << file << '\n';
        return file;
    }();
    return path;
}

class ListLog final : public rodozez::ReportLog {
public:
    void Append(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// What the Open command does once the dialogs are answered: the run into the shown window,
// then the event processing that paints the totals.
void BM_RunInWindow(benchmark::State& state) {
    const std::string& path = MillionEntryLog();
    qsizetype lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<rodozez::TForm1>(QStringLiteral("Rodozez"));
        form->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        form->RunReport(path, kFrom, kTo);
        QCoreApplication::processEvents();
        state.PauseTiming();
        lines = form->Memo->lineCount();
        form.reset(); // the program keeps its window; its teardown is not part of a run
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_RunInWindow)->Unit(benchmark::kMillisecond);

void BM_RunIntoList(benchmark::State& state) {
    const std::string& path = MillionEntryLog();
    for (auto _ : state) {
        ListLog log;
        rodozez::ParseLogFile(path, kFrom, kTo, rodozez::CurrentRegionalSettings(), log);
        benchmark::DoNotOptimize(log.lines.data());
    }
}
BENCHMARK(BM_RunIntoList)->Unit(benchmark::kMillisecond);

// Entry lines as a run writes them (about 85 bytes each): a thousand different ones, taken in
// turn, so that the benchmark's own memory stays small beside the memo's.
std::vector<std::string> EntryLines() {
    std::vector<std::string> lines;
    char line[160];
    std::int64_t time = 1700000000;
    for (int i = 0; i < 1000; ++i, time -= 300) {
        const int length = std::snprintf(
            line, sizeof line, "[%10lld, %9d, %9d]->14/11/23 10:%02d:20 pm IN: %9d, OUT: %9d",
            static_cast<long long>(time), 1000 + 7919 * i, 2000 + 104729 * i, i % 60,
            300000 + 7919 * i, 600000 + 104729 * i);
        lines.emplace_back(line, static_cast<std::size_t>(length));
    }
    return lines;
}

QByteArrayView View(const std::string& line) {
    return {line.data(), static_cast<qsizetype>(line.size())};
}

// What the window's memo does with a run's report: the lines appended a batch at a time, each
// batch laid out and brought into view, then painted. The counters give the
// time per line and, from the first run, the growth of the resident memory per line (its peak
// during the run, and what stays) beside the lines' own bytes, a line break included.
void BM_AppendIntoMemo(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const std::vector<std::string> entries = EntryLines();
    const std::string rule(83, '=');
    const std::string closing[] = {"Pharsing complette",
                                   "RESULT:",
                                   rule,
                                   "Incoming  : 1180200 (1152.5391KB, 1.13MB, 0.0GB)",
                                   "Outcoming : 530100 (517.6758KB, 0.51MB, 0.0GB)",
                                   rule,
                                   "File closed",
                                   "Done",
                                   ""};
    double bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += static_cast<double>(entries[static_cast<std::size_t>(i) % entries.size()].size());
    for (const std::string& line : closing)
        bytes += static_cast<double>(line.size());
    const double lines = count + static_cast<double>(std::size(closing));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    // Memory is measured in the process's first run only: a later one reuses the heap that the
    // earlier ones left. Run each size in a process of its own for its figures.
    static int measuredCount = -1;
    static double residentPerLine = -1;
    static double peakPerLine = -1;
    for (auto _ : state) {
        state.PauseTiming();
        auto memo = std::make_unique<rodozez::TMemo>();
        memo->setFont(font);
        memo->resize(678, 319);
        memo->setPlainText(QStringLiteral("Rodozez. Ver 1.0\nIm ready to pharse.\n\n"));
        memo->show();
        QCoreApplication::processEvents();
        const std::int64_t residentBefore = rodozez::ResidentBytes();
        const std::int64_t peakBefore = rodozez::PeakResidentBytes();
        state.ResumeTiming();
        // In batches of about 1 MB, as a run hands its lines to the window.
        std::string batch;
        const auto add = [&](const std::string& line) {
            batch += line;
            batch += '\n';
            if (batch.size() >= kBatchBytes) {
                memo->appendUtf8(View(batch));
                batch.clear();
            }
        };
        for (int i = 0; i < count; ++i)
            add(entries[static_cast<std::size_t>(i) % entries.size()]);
        for (const std::string& line : closing)
            add(line);
        memo->appendUtf8(View(batch));
        memo->viewport()->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (measuredCount < 0 && residentBefore >= 0) {
            measuredCount = count;
            residentPerLine =
                static_cast<double>(rodozez::ResidentBytes() - residentBefore) / lines;
            peakPerLine = static_cast<double>(rodozez::PeakResidentBytes() - peakBefore) / lines;
        }
        memo.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    state.counters["line_bytes"] = (bytes + lines) / lines;
    if (measuredCount == count) {
        state.counters["resident_per_line"] = residentPerLine;
        state.counters["peak_per_line"] = peakPerLine;
    }
    state.counters["time_per_line"] = benchmark::Counter(
        lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AppendIntoMemo)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// What a person meets on the program's first run after start-up: the window made and shown,
// the same run as the Open command's on the log at `path`, the totals painted, and the process
// gone. Timed whole, from outside (bench/ui_run_bench.sh), since a process whose heap has been
// through a run before meets none of the fresh memory's cost.
// Without `path`, the program at rest: the window shown and painted, no run.
int FreshRun(const char* path) {
    rodozez::TForm1 form(QStringLiteral("Rodozez"));
    form.show();
    QCoreApplication::processEvents();
    if (path == nullptr)
        return 0;
    form.RunReport(path, kFrom, kTo);
    form.Memo->viewport()->repaint();
    QCoreApplication::processEvents();
    return form.Memo->lineCount() > kEntries ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --write-log prints the log's path; --fresh-run PATH is one run in a process of its own,
    // --at-rest the same process without the run.
    if (argc == 2 && std::string_view(argv[1]) == "--write-log") {
        std::cout << MillionEntryLog() << '\n';
        return 0;
    }
    QApplication app(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "--fresh-run")
        return FreshRun(argv[2]);
    if (argc == 2 && std::string_view(argv[1]) == "--at-rest")
        return FreshRun(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
