// A 1,000,000-entry run into the main window as the Open command runs it (on the worker thread,
// the lines shown in the memo and the window painted), against the same run into a plain list
// of strings. Run on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise; the log's
// path is printed so that rodozez-sum can be timed on the same file (bench/ui_run_bench.sh).
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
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

namespace {

constexpr int kEntries = 1'000'000;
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
        rodozez::ParseLogFile(path, kFrom, kTo, log);
        benchmark::DoNotOptimize(log.lines.data());
    }
}
BENCHMARK(BM_RunIntoList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
