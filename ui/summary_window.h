#pragma once
// The summary window: several logs totalled by hour, day, week, month (from a billing day), year
// or over the whole range, in any zone, as a chart above a table; with a percentile, the rates
// a provider bills and the running period's estimate; the logs alone or as one bill, from an
// archive too; its choices kept between runs. Any change of range, zone or
// grouping sums the logs again on a worker thread; the window keeps showing the last results until
// the new ones are in, so it never stops painting or taking input.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>

#include "summary_job.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFileDialog;
class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTableView;

namespace rodozez {

class SummaryModel;
class SummarySortModel;
class TDateEdit;
class TSummaryChart;

class TSummaryWindow : public QWidget {
    Q_OBJECT

public:
    // A top-level window of its own, owned by `owner` (the main window), whose dialogs it
    // parents and over whose screen it first opens. `applicationTitle` captions error boxes.
    TSummaryWindow(QString applicationTitle, QWidget* owner);
    ~TSummaryWindow() override;

    // The file dialog for several logs at once; false when the user cancels it.
    bool ChooseLogs();
    // Shows the window (or raises it) and sums `paths` over every log's newest month: from the
    // first of the month of the oldest of their last covered days (no earlier than their first
    // covered day) up to their newest covered day.
    void OpenLogs(const QStringList& paths);
    // The chosen logs, then OpenLogs: what Log > Summary does.
    void ChooseAndOpenLogs();

    // Whether a sum is under way, or about to start, whose results are not shown yet.
    bool IsComputing() const noexcept { return m_computing || m_recomputeQueued; }
    // What the window shows: the last results in, or none.
    const std::shared_ptr<const SummaryOutcome>& Outcome() const noexcept { return m_shown; }

    // The selected rows after a line of the visible columns' headers: the columns' texts parted
    // by tabs, one line per row in the table's order, each ending in a line break. With
    // `plainNumbers`, bytes as whole numbers and the covered share as a percentage, for
    // spreadsheets. Empty when no row is selected.
    QString SelectedRowsText(bool plainNumbers = false) const;
    // Puts SelectedRowsText() on the clipboard; Copy2Click, the plain numbers.
    void Copy1Click();
    void Copy2Click();
    // The archive's file dialog; the archive chosen is read from then on, and kept.
    void ArchiveButtonClick();
    // Reads the logs alone again.
    void ClearArchiveButtonClick();

    // Asks for a file and writes the shown results in the command line's CSV.
    void SaveButtonClick();
    // Asks for a file and writes the chart as shown: SVG for a name ending in .svg, else PNG.
    void SaveChart1Click();
    // Qt's print dialog for the chart, then the chart on a page; where the system has no
    // printer, the dialog offers a PDF file.
    void PrintChart1Click();

    TDateEdit* FromDate;
    TDateEdit* ToDate;
    QComboBox* ZoneBox;
    QComboBox* ByBox;
    // The billing choices, as rodozez-sum --summary's --billing-day (only by month),
    // --percentile, --combine and --archive.
    QSpinBox* BillingDaySpin;
    QCheckBox* PercentileCheck;
    QDoubleSpinBox* PercentileSpin;
    QCheckBox* CombineCheck;
    QPushButton* ArchiveButton;
    QLabel* ArchiveLabel;
    QPushButton* ClearArchiveButton;
    QFileDialog* ArchiveDialog;
    // The running period's estimate, where the results have one.
    QLabel* EstimateLabel;
    QPushButton* SaveButton;
    QLabel* StatusLabel;
    QListWidget* ErrorList;
    TSummaryChart* Chart;
    QTableView* Grid;
    QAction* Copy1;
    QAction* Copy2;
    QAction* Save1;
    QAction* Close1;
    QFileDialog* LogsDialog;
    QFileDialog* CsvDialog;
    QFileDialog* ChartDialog;
    QAction* SaveChart1;
    QAction* PrintChart1;
    SummaryModel* Model;
    SummarySortModel* SortModel;

signals:
    // New results are in the table and the chart (they paint at the next event round).
    void ResultsShown();

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Coalesces the changes of one event round (both dates set together) into one new sum.
    void ScheduleRecompute();
    void Recompute();
    // Sums `request` away from this thread; `fitDates` marks newly opened logs, whose newest
    // months become the range.
    void Start(SummaryRequest request, bool fitDates);
    void Finished(std::uint64_t generation, std::shared_ptr<const SummaryOutcome> outcome,
                  const CoveredDays& days);
    void Show(std::shared_ptr<const SummaryOutcome> outcome);
    QTimeZone ChosenZone() const;
    SummaryBy ChosenBy() const;
    // The request the controls make for `m_paths`.
    SummaryRequest ChosenRequest() const;
    // The billing day only by month; the percentile's value only with it; the archive's name.
    void UpdateBillingControls();
    void ShowEstimates();
    void WriteCsv(const QString& path);
    void WriteChart(const QString& path);
    void PrintChart(QPrinter& printer);
    // The choices kept between runs: the logs' folder, the last logs, the zone and the periods.
    void LoadChoices();
    void SaveChoices() const;
    // Columns as wide as their contents, the log column narrower where the figures would not
    // otherwise fit in the view.
    void FitColumns();

    QString m_title;
    QWidget* m_owner;
    QStringList m_paths;
    QString m_archive; // the archive read beside the logs; empty: none
    QLabel* m_billingDayLabel = nullptr;
    std::shared_ptr<const SummaryOutcome> m_shown;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::uint64_t m_generation = 0;
    bool m_computing = false;
    bool m_recomputeQueued = false;
    bool m_shownBefore = false;
    std::unique_ptr<QPrinter> m_printer; // made at the first print, and kept with its choices
};

} // namespace rodozez
