// 183 real-size MRTG logs opened in the summary window: the time from OpenLogs to the table and
// the chart painted with the results, and the longest the window's thread was kept from its
// events meanwhile (the sums run on a worker thread, so the window should go on painting). The
// window's thread sleeps in its event loop while it waits, as in the program.
// Run on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "date_time_picker.h"
#include "summary_model.h"
#include "summary_text.h"
#include "summary_window.h"

namespace {

constexpr int kLogs = 183;
constexpr std::int64_t kNewest = 1796083200; // 2026-12-01 00:00 UTC

// A log as MRTG keeps it, 2,537 lines: its first line, then 600 entries 5 minutes apart, 600
// half hours, 600 two hours and 736 days, newest first; each log with rates of its own.
void WriteMrtgLog(const std::filesystem::path& path, std::int64_t seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << kNewest << " 918273645546 726354819203\n";
    std::int64_t time = kNewest;
    std::int64_t rate = seed;
    const std::pair<std::int64_t, int> sections[] = {
        {300, 600}, {1800, 600}, {7200, 600}, {86400, 736}};
    for (const auto& [spacing, count] : sections) {
        for (int i = 0; i < count; ++i, time -= spacing) {
            rate = (rate * 7919 + 104729) % 125000000; // up to 1 Gbit/s
            out << time << ' ' << rate << ' ' << rate / 3 << ' ' << rate + 1000 << ' '
                << rate / 3 + 1000 << '\n';
        }
    }
}

const QStringList& Logs() {
    static const QStringList paths = [] {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "rodozez-summary-window-bench";
        std::filesystem::create_directories(folder);
        QStringList list;
        for (int i = 0; i < kLogs; ++i) {
            const std::filesystem::path path = folder / ("port" + std::to_string(i) + ".log");
            WriteMrtgLog(path, 1000 + 7 * i);
            list << QString::fromStdString(path.string());
        }
        return list;
    }();
    return paths;
}

// The totals by day without billing figures, whatever the last run left in the kept choices.
void TotalsByDay(rodozez::TSummaryWindow& window) {
    window.ByBox->setCurrentIndex(
        window.ByBox->findData(static_cast<int>(rodozez::SummaryBy::Day)));
    window.PercentileCheck->setChecked(false);
    window.CombineCheck->setChecked(false);
    window.ClearArchiveButtonClick();
}

// Runs the event loop until the window has its results, then paints it; returns the longest
// that a 10 ms timer was kept waiting meanwhile, which is how long the window could not paint.
double WaitAndPaint(rodozez::TSummaryWindow& window) {
    double longest = 0;
    QEventLoop loop;
    QObject::connect(&window, &rodozez::TSummaryWindow::ResultsShown, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6 - 10);
        sinceTick.start();
    });
    sinceTick.start();
    tick.start(10);
    if (window.IsComputing())
        loop.exec();
    QElapsedTimer paint;
    paint.start();
    window.repaint(); // the chart and the table's rows in view, at once
    return std::max(longest, static_cast<double>(paint.nsecsElapsed()) / 1e6);
}

// What Log > Summary does once the file dialog is answered: the days the logs cover, then the
// newest month by day (5,490 rows and a chart of 30 stacks of 183), shown.
void BM_OpenLogsInSummaryWindow(benchmark::State& state) {
    const QStringList& logs = Logs();
    double longest = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<rodozez::TSummaryWindow>(QStringLiteral("Rodozez"), nullptr);
        TotalsByDay(*window);
        window->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window->OpenLogs(logs);
        longest = std::max(longest, WaitAndPaint(*window));
        state.PauseTiming();
        rows = window->Grid->model()->rowCount();
        window.reset();
        state.ResumeTiming();
    }
    // Every log's day, the logs' sum for each day, and the totals row.
    if (rows != (kLogs + 1) * 30 + 1)
        state.SkipWithError("not a month of days for every log");
    state.counters["longest_wait_ms"] = longest;
}
BENCHMARK(BM_OpenLogsInSummaryWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// Then the whole two years by day: about 146,000 rows and a chart of 769 stacks of 183.
void BM_WholeLogsByDay(benchmark::State& state) {
    const QStringList& logs = Logs();
    auto window = std::make_unique<rodozez::TSummaryWindow>(QStringLiteral("Rodozez"), nullptr);
    TotalsByDay(*window);
    window->show();
    window->OpenLogs(logs);
    WaitAndPaint(*window);
    double longest = 0;
    bool early = true;
    for (auto _ : state) {
        // From one end to the other, so that each round sums afresh.
        window->FromDate->setDate(early ? QDate(2024, 11, 20) : QDate(2024, 11, 21));
        window->ToDate->setDate(QDate(2026, 11, 30));
        early = !early;
        longest = std::max(longest, WaitAndPaint(*window));
    }
    state.counters["rows"] = window->Grid->model()->rowCount();
    state.counters["longest_wait_ms"] = longest;
}
BENCHMARK(BM_WholeLogsByDay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The billing view: the newest month by day with the 95th percentile, then a choice changed
// (the percentile, 95 and 99 in turn), so that each round sums the 183 logs afresh with their
// rates sampled every 5 minutes, and shows the table and the chart. Arg 0: the logs apart
// (5,490 rows with their rate cells); arg 1: the logs as one bill (30 rows, and the chart's
// percentile line).
void BM_BillingChoiceChanged(benchmark::State& state) {
    const QStringList& logs = Logs();
    auto window = std::make_unique<rodozez::TSummaryWindow>(QStringLiteral("Rodozez"), nullptr);
    window->ByBox->setCurrentIndex(
        window->ByBox->findData(static_cast<int>(rodozez::SummaryBy::Day)));
    window->PercentileCheck->setChecked(true);
    window->PercentileSpin->setValue(95);
    window->CombineCheck->setChecked(state.range(0) == 1);
    window->show();
    window->OpenLogs(logs);
    WaitAndPaint(*window);
    double longest = 0;
    bool ninetyFifth = false;
    for (auto _ : state) {
        window->PercentileSpin->setValue(ninetyFifth ? 95 : 99);
        ninetyFifth = !ninetyFifth;
        longest = std::max(longest, WaitAndPaint(*window));
    }
    const int rows = window->Grid->model()->rowCount();
    if (rows != (state.range(0) == 1 ? 31 : (kLogs + 1) * 30 + 1) ||
        !window->Outcome()->request.percentile)
        state.SkipWithError("not a month of days with the percentile");
    state.counters["rows"] = rows;
    state.counters["longest_wait_ms"] = longest;
}
BENCHMARK(BM_BillingChoiceChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The window's kept choices go to Qt's test folder, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
