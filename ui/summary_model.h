#pragma once
// The summary as a table: one row per period and log, oldest period first and the logs in the
// order they were opened, with several logs then their sum for the period ("All logs", as the
// summary layer combined them), and last one totals row. Figures are shown in the user's regional
// formats (in the billing view the bytes as their 1024-based figure, the exact count in the tool
// tip); the sort role holds the plain values, and a sorted view keeps the totals row last.

#include <QAbstractTableModel>
#include <QHash>
#include <QLocale>
#include <QSortFilterProxyModel>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "summary_job.h"

namespace rodozez {

class SummaryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // With a percentile asked for, each log's (or bill's) row also gives the percentile of its
    // in, out and in + out rates, and the rows the figures come from. A rate column has one unit,
    // in its header, chosen by its largest figure; a cell holds the figure in it and, where the
    // rows are coarse, the bound from MRTG's maxima: "69.3 (≤ 77.8)". The cell as the command
    // line's table writes it is the first line of its tool tip.
    enum Column {
        PeriodColumn,
        LogColumn,
        InColumn,
        OutColumn,
        SumColumn,
        CoveredColumn,
        InRateColumn,
        OutRateColumn,
        SumRateColumn,
        ResolutionColumn
    };
    static constexpr int kColumnCount = 10;
    // The value a column sorts by: the period's start, the log's path, bytes, or the covered
    // share; and whether a row is the totals row.
    static constexpr int SortRole = Qt::UserRole;
    static constexpr int TotalsRowRole = Qt::UserRole + 1;
    // Whether a row is the sum of all logs for its period.
    static constexpr int AllLogsRowRole = Qt::UserRole + 2;
    // A rate cell's bound from the maxima in bits per second, where it has one.
    static constexpr int UpperRole = Qt::UserRole + 3;
    // A header's text on one line, as copied rows start with it: "95th in (Mbit/s)".
    static constexpr int OneLineRole = Qt::UserRole + 4;
    // A header's name without a unit: "95th in".
    static constexpr int NameRole = Qt::UserRole + 5;

    explicit SummaryModel(QObject* parent = nullptr);

    // Shows `outcome` in the locale of the moment.
    void SetOutcome(std::shared_ptr<const SummaryOutcome> outcome);
    const std::shared_ptr<const SummaryOutcome>& Outcome() const noexcept { return m_outcome; }
    // How many logs have rows: with one, the log column tells nothing.
    int SummedLogCount() const noexcept { return m_summedLogs; }
    // Whether the outcome holds billing figures: the rate columns tell something.
    bool HasPercentile() const noexcept;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    static constexpr int kAllLogs = -1;
    struct Row {
        int log;    // index into the outcome's logs, or kAllLogs
        int period; // index into the outcome's combined periods
        int row;    // index into that log's rows
    };

    QVariant RowData(const Row& row, int column, int role) const;
    QVariant RateData(const PercentileRow& figures, int column, int role) const;
    // A column's name: "95th in", "Covered".
    QString ColumnName(int section) const;
    // A rate in its column's unit: "1,680.0".
    QString RateText(int column, std::int64_t bitsPerSecond) const;
    // A byte cell's text (Qt::DisplayRole) or tool tip.
    template <typename Count> QVariant Bytes(const Count& bytes, int role) const;
    // A row of sums: a period's over all logs, or everything's (`totals`).
    QVariant CombinedData(const CombinedRow& sum, const QString& name, bool totals, int column,
                          int role) const;

    std::shared_ptr<const SummaryOutcome> m_outcome;
    std::vector<Row> m_rows;
    QHash<std::int64_t, QString> m_periodTexts; // by period start
    QLocale m_locale;
    int m_summedLogs = 0;
    // Each rate column's unit: its bits per second and its name.
    struct RateUnit {
        double bitsPerSecond = 1;
        QString name = QStringLiteral("bit/s");
    };
    RateUnit m_rateUnits[3];
};

// A sorted view of a SummaryModel whose totals row stays last in either order.
class SummarySortModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace rodozez
