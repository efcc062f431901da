/*
 * Serves a SummaryOutcome as a table. SetOutcome flattens it into m_rows, one entry per log row,
 * period by period, adding an "All logs" entry after each period when more than one log was
 * summed. rowCount then adds a totals row at the end. data() sends the last row to CombinedData
 * with the overall sums and "All logs" entries to CombinedData with their period's sum. Log
 * entries go to RowData, which passes the rate columns on to RateData. Each rate column uses one
 * unit, fixed in SetOutcome and written in its header. SummarySortModel keeps the totals row last
 * in either sort order.
 */
#include "summary_model.h"

#include <QFileInfo>
#include <QFont>

#include <algorithm>
#include <limits>
#include <string>

#include "summary_formats.h"
#include "units.h"

namespace rodozez {

namespace {

// The sum of two optional counts; nullopt when either is missing or the sum would leave int64, for
// example a = max and b = 1.
std::optional<std::int64_t> Add(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    if (!a || !b || (*b > 0 ? *a > kMax - *b : *a < kMin - *b))
        return std::nullopt;
    return *a + *b;
}

// A share to sort by, from 0 to 1.
double Share(std::int64_t covered, std::int64_t seconds) {
    // A zero-length span gives 0 rather than a division by zero.
    return seconds > 0 ? static_cast<double>(covered) / static_cast<double>(seconds) : 0.0;
}

// The unit the command line would write `bitsPerSecond` in: the largest that keeps it at 1 or more.
std::pair<double, QString> RateUnitFor(std::int64_t bitsPerSecond) {
    // For example, 669,800,000 gives a unit of 1,000,000 and "Mbit/s", while 999, 0 or a negative
    // figure gives "bit/s". The loop stops at the last name, "Ebit/s".
    static const char* const kNames[] = {"bit/s",  "kbit/s", "Mbit/s", "Gbit/s",
                                         "Tbit/s", "Pbit/s", "Ebit/s"};
    double unit = 1;
    std::size_t index = 0;
    while (index + 1 < std::size(kNames) && static_cast<double>(bitsPerSecond) >= unit * 1000) {
        unit *= 1000;
        ++index;
    }
    return {unit, QString::fromLatin1(kNames[index])};
}

// The figures of a rate column: the percentile and its bound.
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>
RateFigures(const PercentileRow& figures, int column) {
    // Any column other than the three rate columns, ResolutionColumn among them, gives two empty
    // figures.
    switch (column) {
    case SummaryModel::InRateColumn:
        return {figures.inPercentile, figures.inUpper};
    case SummaryModel::OutRateColumn:
        return {figures.outPercentile, figures.outUpper};
    case SummaryModel::SumRateColumn:
        return {figures.totalPercentile, figures.totalUpper};
    default:
        return {};
    }
}

// A missing count sorts as the largest possible value.
QVariant SortValue(std::optional<std::int64_t> bytes) {
    // A sum beyond 64 bits is larger than any that fits.
    return bytes ? QVariant(qlonglong{*bytes}) : QVariant(std::numeric_limits<qlonglong>::max());
}

} // namespace

SummaryModel::SummaryModel(QObject* parent) : QAbstractTableModel(parent) {}

// False when there is no outcome at all.
bool SummaryModel::HasPercentile() const noexcept {
    return m_outcome && m_outcome->request.percentile.has_value();
}

// Serves every count type that BytesText accepts. For any role other than the tool tip it returns
// the cell's text, so callers filter roles first. Without a percentile the cell is already exact,
// so the tool tip stays empty.
template <typename Count> QVariant SummaryModel::Bytes(const Count& bytes, int role) const {
    // The billing view's rates need the room: there the exact count is in the tool tip.
    if (role == Qt::ToolTipRole)
        return HasPercentile() ? QVariant(BytesText(m_locale, bytes)) : QVariant();
    return HasPercentile() ? ShortBytesText(m_locale, bytes) : BytesText(m_locale, bytes);
}

// Everything is rebuilt between beginResetModel and endResetModel, and the locale is taken afresh,
// so views requery every cell in the current locale.
void SummaryModel::SetOutcome(std::shared_ptr<const SummaryOutcome> outcome) {
    beginResetModel();
    m_outcome = std::move(outcome);
    m_rows.clear();
    m_periodTexts.clear();
    m_locale = QLocale();
    m_summedLogs = 0;
    // The units are cleared first, so a null outcome leaves default units.
    for (RateUnit& unit : m_rateUnits)
        unit = {};
    if (m_outcome) {
        // Each rate column in the unit of its largest percentile, so that its cells need no unit
        // of their own and the figures fit beside the bytes.
        for (int column = InRateColumn; column <= SumRateColumn; ++column) {
            std::int64_t largest = 0;
            for (const LogOutcome& log : m_outcome->logs) {
                for (const PercentileRow& figures : log.percentiles) {
                    if (const auto rate = RateFigures(figures, column).first)
                        largest = std::max(largest, *rate);
                }
            }
            const auto [bitsPerSecond, name] = RateUnitFor(largest);
            m_rateUnits[column - InRateColumn] = {bitsPerSecond, name};
        }
        const std::vector<LogOutcome>& logs = m_outcome->logs;
        // Failed logs are not counted, so an "All logs" entry appears only when two or more logs
        // were summed.
        for (const LogOutcome& log : logs)
            m_summedLogs += log.error.isEmpty() ? 1 : 0;
        // Period by period, the logs' rows of one period together and then their sum; each log's
        // row found by where it starts, as the summary combined them.
        std::vector<std::size_t> next(logs.size(), 0);
        const std::vector<CombinedRow>& periods = m_outcome->combined.periods;
        for (std::size_t p = 0; p < periods.size(); ++p) {
            for (std::size_t l = 0; l < logs.size(); ++l) {
                const std::vector<PeriodTotals>& rows = logs[l].rows;
                if (next[l] < rows.size() && rows[next[l]].start < periods[p].end) {
                    m_rows.push_back(
                        {static_cast<int>(l), static_cast<int>(p), static_cast<int>(next[l])});
                    ++next[l];
                }
            }
            if (m_summedLogs > 1)
                m_rows.push_back({kAllLogs, static_cast<int>(p), -1});
            // Keyed by the period's start, which is how RowData and the "All logs" entries look
            // the text up.
            m_periodTexts.insert(periods[p].start, PeriodName(m_locale, m_outcome->request.zone,
                                                              m_outcome->request.by,
                                                              periods[p].start, periods[p].end));
        }
    }
    endResetModel();
}

int SummaryModel::rowCount(const QModelIndex& parent) const {
    // Without any log rows there is no totals row either; otherwise the totals row is the last, at
    // m_rows.size().
    if (parent.isValid() || m_rows.empty())
        return 0;
    return static_cast<int>(m_rows.size()) + 1; // and the totals row
}

int SummaryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SummaryModel::data(const QModelIndex& index, int role) const {
    // rowCount() is called with its default, invalid parent, so it counts the top-level rows.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Columns from InColumn on are right-aligned, except ResolutionColumn, which relies on the
    // order of the column constants.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= InColumn && index.column() != ResolutionColumn
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    const std::size_t row = static_cast<std::size_t>(index.row());
    if (row == m_rows.size())
        return CombinedData(m_outcome->combined.overall, tr("Total"), true, index.column(), role);
    const Row& place = m_rows[row];
    if (place.log == kAllLogs) {
        const CombinedRow& sum =
            m_outcome->combined.periods[static_cast<std::size_t>(place.period)];
        // Answered before any column check, so every cell of such a row reports it.
        if (role == AllLogsRowRole)
            return true;
        // The Log column of an "All logs" row reads "All logs" for display and sorting; the other
        // roles fall through to CombinedData.
        if (index.column() == LogColumn && (role == Qt::DisplayRole || role == SortRole))
            return tr("All logs");
        return CombinedData(sum, m_periodTexts.value(sum.start), false, index.column(), role);
    }
    if (role == AllLogsRowRole)
        return false;
    return RowData(place, index.column(), role);
}

QVariant SummaryModel::RowData(const Row& row, int column, int role) const {
    const LogOutcome& log = m_outcome->logs[static_cast<std::size_t>(row.log)];
    const PeriodTotals& totals = log.rows[static_cast<std::size_t>(row.row)];
    if (role == TotalsRowRole)
        return false;
    // Columns from InRateColumn on are billing figures. A row without its own figures, as when no
    // percentile was asked, leaves the cell empty.
    if (column >= InRateColumn) {
        // The layer gives one set of figures per row, in the rows' order.
        const auto at = static_cast<std::size_t>(row.row);
        return at < log.percentiles.size() ? RateData(log.percentiles[at], column, role)
                                           : QVariant();
    }
    const std::optional<std::int64_t> sum = Add(totals.inBytes, totals.outBytes);
    // Tool tips appear only on the log and byte columns.
    if (role == Qt::ToolTipRole && column != LogColumn && column != InColumn &&
        column != OutColumn && column != SumColumn)
        return {};
    if (role == SortRole) {
        switch (column) {
        case PeriodColumn:
            return qlonglong{totals.start};
        case LogColumn:
            return log.path;
        case InColumn:
            return qlonglong{totals.inBytes};
        case OutColumn:
            return qlonglong{totals.outBytes};
        case SumColumn:
            return SortValue(sum);
        case CoveredColumn:
            // Covered sorts by share, so periods of different lengths compare fairly.
            return Share(totals.coveredSeconds, totals.end - totals.start);
        }
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // The tool tip gives the full path, while the cell shows only the file name.
    if (role == Qt::ToolTipRole && column == LogColumn)
        return log.path;
    const CombinedRow& period = m_outcome->combined.periods[static_cast<std::size_t>(row.period)];
    switch (column) {
    case PeriodColumn:
        return m_periodTexts.value(period.start);
    case LogColumn:
        return QFileInfo(log.path).fileName();
    case InColumn:
        return Bytes(totals.inBytes, role);
    case OutColumn:
        return Bytes(totals.outBytes, role);
    case SumColumn:
        return Bytes(sum, role);
    case CoveredColumn:
        return CoveredShareText(m_locale, totals.coveredSeconds, totals.end - totals.start);
    }
    return {};
}

QString SummaryModel::RateText(int column, std::int64_t bitsPerSecond) const {
    // Divided by the column's shared unit. For example, with Mbit/s, 411,400,000 gives "411.4",
    // 5,200,000 gives "5.20", 40,000 gives "0.040" and 4,000 gives "0.00400".
    const double value =
        static_cast<double>(bitsPerSecond) / m_rateUnits[column - InRateColumn].bitsPerSecond;
    // Three digits at least, where a small link's figure is in a large link's unit too.
    const int decimals = value >= 10 || value == 0 ? 1 : value >= 1 ? 2 : value >= 0.01 ? 3 : 5;
    return m_locale.toString(value, 'f', decimals);
}

QVariant SummaryModel::RateData(const PercentileRow& figures, int column, int role) const {
    const auto [rate, upper] = RateFigures(figures, column);
    std::string text;
    switch (role) {
    case SortRole:
        // ResolutionColumn sorts by the longest stretch in seconds; a missing rate sorts as an
        // empty value.
        if (column == ResolutionColumn)
            return qulonglong{figures.longestStretchSeconds};
        return rate ? QVariant(qlonglong{*rate}) : QVariant();
    case UpperRole:
        return upper ? QVariant(qlonglong{*upper}) : QVariant();
    case Qt::DisplayRole:
        if (column == ResolutionColumn) {
            AppendResolutionText(text, figures.longestStretchSeconds);
            return QString::fromStdString(text);
        }
        if (!rate)
            return QStringLiteral("-");
        // The bound where the rows are coarse, plainly in the cell: "69.3 (≤ 77.8)".
        if (!upper)
            return RateText(column, *rate) + u' ' + tr("(bound unknown)");
        // The bound is shown only when it differs from the percentile; an equal bound shows the
        // percentile alone.
        if (*upper != *rate)
            return RateText(column, *rate) + QStringLiteral(" (\u2264 ") +
                   RateText(column, *upper) + u')';
        return RateText(column, *rate);
    case Qt::ToolTipRole: {
        if (column == ResolutionColumn || !rate)
            return {};
        // The cell as the command line's table writes it, units and all, in the user's
        // decimal mark.
        AppendRateCellText(text, rate, upper);
        const QString exact = LocalFigureText(m_locale, text);
        text.clear();
        const auto step = static_cast<std::uint64_t>(m_outcome->request.step);
        // `rate` is set here, so `upper == rate` holds only for a present, equal bound. With rows
        // at the step's resolution and such a bound, the exact cell is the whole tool tip;
        // otherwise an explanation follows it.
        if (figures.longestStretchSeconds <= step && upper == rate)
            return exact;
        AppendResolutionText(text, figures.longestStretchSeconds);
        const QString rows = QString::fromStdString(text);
        const QString name =
            QString::fromStdString(PercentileName(m_outcome->request.percentile.value()));
        const QString figure = LocalFigureText(m_locale, BitRateFigure(*rate));
        QString tip = tr("Here the log holds only %1: MRTG keeps its older traffic as averages "
                         "over longer stretches, which flatten the peaks, so the true %2 "
                         "percentile of %3-second samples can be higher than %4.")
                          .arg(rows, name, QString::number(step), figure);
        // Exactly one closing sentence is added: for no bound, for a bound equal to the
        // percentile, or for a higher bound.
        if (!upper)
            tip += u' ' + tr("The log keeps no largest rates for some of those stretches, so no "
                             "bound is known.");
        else if (*upper == *rate)
            tip += u' ' + tr("The largest rates MRTG kept for those stretches are no higher, so "
                             "it is %1 all the same.")
                              .arg(figure);
        else
            tip += u' ' + tr("It is at most %1, the same percentile of the largest rates MRTG "
                             "kept for those stretches.")
                              .arg(LocalFigureText(m_locale, BitRateFigure(*upper)));
        return exact + u'\n' + tip;
    }
    default:
        return {};
    }
}

QVariant SummaryModel::CombinedData(const CombinedRow& sum, const QString& name, bool totals,
                                    int column, int role) const {
    if (role == TotalsRowRole)
        return totals;
    // A covered count that ToInt64 cannot give as a 64-bit number counts as 0.
    const std::int64_t covered = sum.covered.ToInt64().value_or(0);
    const auto seconds = static_cast<std::int64_t>(sum.span);
    if (role == SortRole) {
        switch (column) {
        case PeriodColumn:
            // The totals row has no period to sort by, so it gives an empty value.
            return totals ? QVariant() : QVariant(qlonglong{sum.start});
        case InColumn:
            return SortValue(sum.in.ToInt64());
        case OutColumn:
            return SortValue(sum.out.ToInt64());
        case SumColumn:
            return SortValue(sum.both.ToInt64());
        case CoveredColumn:
            return Share(covered, seconds);
        }
        return {};
    }
    // Period sums are bold; the totals row keeps the normal font.
    if (role == Qt::FontRole && !totals) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role == Qt::ToolTipRole && column != InColumn && column != OutColumn && column != SumColumn)
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case PeriodColumn:
        return name;
    case InColumn:
        return Bytes(sum.in, role);
    case OutColumn:
        return Bytes(sum.out, role);
    case SumColumn:
        return Bytes(sum.both, role);
    case CoveredColumn:
        return CoveredShareText(m_locale, covered, seconds);
    }
    return {};
}

QVariant SummaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The plain name is returned for any horizontal section before any other role is considered.
    if (orientation == Qt::Horizontal && role == NameRole)
        return ColumnName(section);
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != OneLineRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= InRateColumn && section <= SumRateColumn) {
        // The column's unit under its name, so that the column is as narrow as its figures.
        const QString name = ColumnName(section);
        const QString& unit = m_rateUnits[section - InRateColumn].name;
        // OneLineRole gives "name (unit)", while the display role puts the unit on a second line.
        return role == OneLineRole ? tr("%1 (%2)").arg(name, unit) : tr("%1\n%2").arg(name, unit);
    }
    // The rate columns' headers have two lines: this one too, as narrow as its cells.
    if (section == ResolutionColumn && role == Qt::DisplayRole)
        return tr("Rates\nfrom");
    return ColumnName(section);
}

QString SummaryModel::ColumnName(int section) const {
    // Without a percentile the name is empty, so the rate columns' names start with a space.
    const QString percentile =
        HasPercentile()
            ? QString::fromStdString(PercentileName(m_outcome->request.percentile.value()))
            : QString();
    switch (section) {
    case PeriodColumn:
        return tr("Period");
    case LogColumn:
        return tr("Log");
    case InColumn:
        return tr("In");
    case OutColumn:
        return tr("Out");
    case SumColumn:
        return tr("In + out");
    case CoveredColumn:
        return tr("Covered");
    case InRateColumn:
        return tr("%1 in").arg(percentile);
    case OutRateColumn:
        return tr("%1 out").arg(percentile);
    case SumRateColumn:
        return tr("%1 in+out").arg(percentile);
    case ResolutionColumn:
        return tr("Rates from");
    }
    return {};
}

bool SummarySortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const bool leftTotals = left.data(SummaryModel::TotalsRowRole).toBool();
    const bool rightTotals = right.data(SummaryModel::TotalsRowRole).toBool();
    if (leftTotals || rightTotals) {
        // Last in either order: the larger when ascending, the smaller when descending.
        const bool ascending = sortOrder() == Qt::AscendingOrder;
        // Traced: when ascending, totals on the left returns false and totals on the right returns
        // true, so totals sorts after everything. When descending, totals on the left (against a
        // normal row) returns true, so after the view reverses the order it still comes last.
        return leftTotals ? !ascending && !rightTotals : ascending;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace rodozez
