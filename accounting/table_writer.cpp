// The table for people: exact bytes beside 1024-based figures, one block per log, and the logs
// combined by the summary in a last block.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "exact_total.h"
#include "summary_formats.h"
#include "units.h"

namespace rodozez {
namespace {

// Appends "512 B", "1.50 KiB" and so on (see ByteFigure), written by hand: printf's decimal mark
// would follow the process's locale.
void AppendByteFigure(std::string& out, double bytes) {
    // Units from the first step up; past EiB the loop stops and the number itself grows.
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    // Under 1024 either way the count is shown whole, its fraction cut toward zero: 512.7 gives
    // "512 B".
    if (std::fabs(bytes) < 1024) {
        AppendNumber(out, static_cast<long long>(bytes));
        out += " B";
        return;
    }
    // Anything reaching here is at least 1 KiB, so scaling starts one step up, at kUnits[0].
    double scaled = bytes / 1024;
    std::size_t unit = 0;
    // Divides by 1024 per step while the figure stays at or above 1024: 3 * 1024 * 1024 bytes
    // scale to 3072, then to 3, shown in MiB.
    while (std::fabs(scaled) >= 1024 && unit + 1 < std::size(kUnits)) {
        scaled /= 1024;
        ++unit;
    }
    // Rounds the magnitude to hundredths, so the sign goes out separately and both digits come
    // from whole numbers: 1536 bytes scale to 1.5, giving 150 and "1.50 KiB".
    const long long hundredths = std::llround(std::fabs(scaled) * 100);
    if (scaled < 0)
        out += '-';
    AppendNumber(out, hundredths / 100);
    out += '.';
    // The tenths digit, then the hundredths digit: 150 % 100 is 50, giving '5' and then '0'.
    out += static_cast<char>('0' + hundredths % 100 / 10);
    out += static_cast<char>('0' + hundredths % 10);
    out += ' ';
    out += kUnits[unit];
}

// Appends a byte count for people in the table's units: SiByteFigure's exact figure in powers of
// 1000 wherever the count fits in 64 bits (a sum of logs beyond it keeps its decimal figure).
void AppendUnitsFigure(std::string& out, const ExactTotal& bytes, ByteUnits units) {
    if (units == ByteUnits::Si) {
        // ToInt64 yields a value only when the exact total fits in a signed 64-bit count.
        if (const std::optional<std::int64_t> exact = bytes.ToInt64()) {
            out += SiByteFigure(*exact);
            return;
        }
        // The largest signed 64-bit count is about 9.22 * 10^18 bytes, so any total that fails
        // ToInt64 lies beyond 9.22 EB.
        out += "more than 9.22 EB";
        return;
    }
    // 1024-based units take the total through a double and AppendByteFigure.
    AppendByteFigure(out, static_cast<double>(bytes.Value()));
}

// Appends "  covered 87.5%" where the line's seconds are not all covered, rounded down so that
// a partly covered line never shows 100.0%.
void AppendCoveredMark(std::string& out, const CombinedRow& line) {
    const long double covered = line.covered.Value();
    // A zero or negative span would divide by zero below, and a fully covered line needs no mark.
    if (line.span <= 0 || covered >= line.span)
        return;
    // Tenths of a percent, rounded down: 3150 covered seconds of a 3600-second span give 875,
    // shown as "87.5%".
    auto permille = static_cast<long long>(std::floor(covered * 1000 / line.span));
    // Keeps the mark between 0.0% and 99.9%, so a line short of full coverage by a fraction of a
    // second still reads below 100.
    permille = std::clamp(permille, 0LL, 999LL);
    out += "  covered ";
    AppendNumber(out, permille / 10);
    out += '.';
    out += static_cast<char>('0' + permille % 10);
    out += '%';
}

// The lines of one block of the table, gathered so that each column can be as wide as its
// widest cell. The cells' texts go into one buffer that is reused from block to block, so a
// line costs no allocation. With a percentile, four cells follow the bytes: the percentile of
// in, out and in + out, and the rows they come from.
class TableBlock {
public:
    static constexpr int kColumns = 3;                  // in, out, in + out
    // Column 0 is the period; for column i of in, out and in + out, cell 1 + 2i holds the exact
    // number and cell 2 + 2i its figure, which Write pairs under one heading.
    static constexpr int kByteCells = 1 + 2 * kColumns; // period, number and figure each
    static constexpr int kRateCells = 4;

    // Each line has m_cells cells: the seven byte cells, four rate cells with a percentile, and
    // the covered mark last, so 8 or 12 in all.
    TableBlock(ShownPercentile percentile, ByteUnits units)
        : m_percentile(std::move(percentile)), m_units(units),
          m_cells(kByteCells + (m_percentile ? kRateCells : 0) + 1) {
        // Without a percentile m_rateHeads stays empty, and that alone keeps Write from printing
        // rate headings.
        if (m_percentile) {
            const std::string ordinal = PercentileName(*m_percentile);
            m_rateHeads = {ordinal + " in", ordinal + " out", ordinal + " in + out", "from"};
        }
    }

    // Must run before each block's first line, or the widths and cell ends of the previous block
    // would carry over.
    void Clear() {
        m_text.clear();
        m_cellEnds.clear();
        std::fill(std::begin(m_widths), std::end(m_widths), 0);
        // Widths start at their headings' lengths, so a column is never narrower than the heading
        // Write puts over it.
        m_widths[0] = 6; // "period"
        for (int i = 0; i < kRateCells && m_percentile; ++i)
            m_widths[kByteCells + i] = m_rateHeads[static_cast<std::size_t>(i)].size();
    }

    // `period` must not lie in this block's own buffer; `figures` only with a percentile.
    void AddLine(std::string_view period, const CombinedRow& line,
                 const PercentileRow* figures = nullptr) {
        // Every call appends exactly m_cells cells in column order; Write finds a cell's column as
        // its index modulo m_cells, so a skipped cell would shift every later one.
        m_text += period;
        EndCell(0);
        const ExactTotal* totals[kColumns] = {&line.in, &line.out, &line.both};
        for (int i = 0; i < kColumns; ++i) {
            // The exact count first, then the figure in the chosen units, into the column's pair
            // of cells.
            totals[i]->AppendText(m_text);
            EndCell(1 + 2 * i);
            AppendUnitsFigure(m_text, *totals[i], m_units);
            EndCell(2 + 2 * i);
        }
        if (m_percentile) {
            // Only period rows pass figures; total lines pass none, and four empty cells keep
            // their count at m_cells.
            if (figures) {
                AppendRateCellText(m_text, figures->inPercentile, figures->inUpper);
                EndCell(kByteCells);
                AppendRateCellText(m_text, figures->outPercentile, figures->outUpper);
                EndCell(kByteCells + 1);
                AppendRateCellText(m_text, figures->totalPercentile, figures->totalUpper);
                EndCell(kByteCells + 2);
                AppendResolutionText(m_text, figures->longestStretchSeconds);
                EndCell(kByteCells + 3);
            } else {
                for (int i = 0; i < kRateCells; ++i)
                    EndCell(kByteCells + i);
            }
        }
        // The covered mark may be empty, yet its cell is always ended, so each line closes on
        // column m_cells - 1.
        AppendCoveredMark(m_text, line);
        EndCell(m_cells - 1);
    }

    // Writes the title, a heading line, one text line per AddLine call in call order, then a blank
    // line.
    void Write(std::string& out, std::string_view title) const {
        static constexpr std::string_view kHeads[kColumns] = {"in", "out", "in + out"};
        out += title;
        out += '\n';
        Pad(out, "period", m_widths[0], false);
        for (int i = 0; i < kColumns; ++i) {
            out += "  ";
            // A byte heading spans the number, the one space after it and the figure,
            // right-aligned over the pair.
            Pad(out, kHeads[i], m_widths[1 + 2 * i] + 1 + m_widths[2 + 2 * i], true);
        }
        for (std::size_t i = 0; i < m_rateHeads.size(); ++i) {
            out += "  ";
            Pad(out, m_rateHeads[i], m_widths[static_cast<std::size_t>(kByteCells) + i], true);
        }
        out += '\n';
        std::size_t start = 0;
        // Cell ends are offsets into m_text, so each cell's text runs from the previous cell's end
        // to its own.
        for (std::size_t cell = 0; cell < m_cellEnds.size(); ++cell) {
            const auto column = static_cast<int>(cell % static_cast<std::size_t>(m_cells));
            const std::string_view text(m_text.data() + start, m_cellEnds[cell] - start);
            start = m_cellEnds[cell];
            // The covered mark is not padded: as the last cell it only has to end the line.
            if (column == m_cells - 1) {
                out += text;
                // A line without rates (a total) ends where its text does.
                while (m_percentile && !out.empty() && out.back() == ' ')
                    out.pop_back();
                out += '\n';
                continue;
            }
            // Two spaces before each rate cell and each number cell (odd columns), one between a
            // number and its figure (even columns).
            if (column >= kByteCells)
                out += "  ";
            else if (column > 0)
                out += column % 2 == 1 ? "  " : " ";
            // The period is left-aligned, every other cell right-aligned so that digits line up.
            Pad(out, text, m_widths[column], column > 0);
        }
        // The blank line closing the block, which AppendEstimate removes and puts back.
        out += '\n';
    }

private:
    // Measures the text appended since the previous cell's end and widens the column to fit it.
    void EndCell(int column) {
        const std::size_t start = m_cellEnds.empty() ? 0 : m_cellEnds.back();
        m_widths[column] = std::max(m_widths[column], m_text.size() - start);
        m_cellEnds.push_back(m_text.size());
    }

    // Text already wider than the column is written whole, never cut.
    static void Pad(std::string& out, std::string_view text, std::size_t width, bool right) {
        const std::size_t fill = width > text.size() ? width - text.size() : 0;
        if (right)
            out.append(fill, ' ');
        out += text;
        if (!right)
            out.append(fill, ' ');
    }

    ShownPercentile m_percentile;
    ByteUnits m_units;
    int m_cells;
    std::vector<std::string> m_rateHeads;
    // The texts of all cells of the block back to back; Clear empties it but keeps its capacity.
    std::string m_text;
    // The end offset in m_text of each cell, m_cells of them per line.
    std::vector<std::size_t> m_cellEnds;
    // The widest cell of each column, sized for the twelve columns of a block with a percentile.
    std::size_t m_widths[kByteCells + kRateCells + 1] = {};
};

class TextWriter final : public SummaryWriter {
public:
    TextWriter(PeriodText periodText, bool severalLogs, ShownPercentile percentile, ByteUnits units)
        : m_periodText(std::move(periodText)), m_severalLogs(severalLogs),
          m_block(std::move(percentile), units), m_units(units) {}

    void Begin(std::string&) override {}

    void Add(std::string& out, const LogSummary& log) override {
        // A log with no rows in the range gets its title and a note instead of a block.
        if (log.rows.empty()) {
            out += log.title;
            out += "\nno entries in the range\n\n";
            return;
        }
        m_block.Clear();
        // Sums every row for the total line, which is added only when there are at least two rows.
        CombinedRow total;
        for (std::size_t i = 0; i < log.rows.size(); ++i) {
            const PeriodTotals& row = log.rows[i];
            CombinedRow line;
            line.Add(row);
            // m_period belongs to the writer, not to the block, so the view passed to AddLine
            // never points into the block's own buffer.
            m_period.clear();
            m_periodText(row.start, row.end, m_period);
            m_block.AddLine(m_period, line,
                            i < log.percentiles.size() ? &log.percentiles[i] : nullptr);
            total.Add(row);
        }
        if (log.rows.size() > 1)
            m_block.AddLine("total", total);
        m_block.Write(out, log.title);
        if (log.estimate)
            AppendEstimate(out, *log.estimate);
    }

    void End(std::string& out, const CombinedRows& combined) override {
        // With one log its own block already holds every figure, so the combined block is written
        // only for several logs.
        if (!m_severalLogs)
            return;
        m_block.Clear();
        for (const CombinedRow& period : combined.periods) {
            m_period.clear();
            m_periodText(period.start, period.end, m_period);
            m_block.AddLine(m_period, period);
        }
        // Always the last line, even when there is a single combined period.
        m_block.AddLine("overall", combined.overall);
        m_block.Write(out, "all logs");
    }

private:
    // "estimate for 2026-12: in 1234 (1.21 KiB), out ..." under the block, before its blank line.
    void AppendEstimate(std::string& out, const RowEstimate& estimate) {
        // Drops the line break of the blank line that Write ended with, so the estimate sits
        // directly under the block; the closing "\n\n" puts the blank line back.
        out.pop_back();
        m_period.clear();
        m_periodText(estimate.periodStart, estimate.periodStart + estimate.periodSeconds, m_period);
        out += "estimate for the whole of ";
        out += m_period;
        // Pairs each label with its value so that in and out share one loop; the pointers refer
        // into `estimate`.
        const std::pair<const char*, const std::optional<std::int64_t>*> sides[] = {
            {": in ", &estimate.inBytes}, {", out ", &estimate.outBytes}};
        for (const auto& [label, bytes] : sides) {
            out += label;
            // An unknown side is named as such and gets no figures.
            if (!*bytes) {
                out += "unknown";
                continue;
            }
            // Wraps the count in an ExactTotal to reuse its exact text and AppendUnitsFigure.
            ExactTotal total;
            total.Add(**bytes);
            total.AppendText(out);
            out += " (";
            AppendUnitsFigure(out, total, m_units);
            out += ')';
        }
        out += "\n\n";
    }

    PeriodText m_periodText;
    bool m_severalLogs;
    TableBlock m_block;
    ByteUnits m_units;
    std::string m_period;
};

} // namespace

std::unique_ptr<SummaryWriter> MakeTextWriter(PeriodText periodText, bool severalLogs,
                                              ShownPercentile percentile, ByteUnits units) {
    return std::make_unique<TextWriter>(std::move(periodText), severalLogs, std::move(percentile),
                                        units);
}

// "1" gives "1st" and "22" gives "22nd", "13" gives "13th" because its tens digit is 1, and any
// figure with a decimal mark gives "th", as in "99.9th".
std::string PercentileName(const Percentile& percentile) {
    std::string text = percentile.Text();
    const bool whole = text.find('.') == std::string::npos;
    const char last = text.back();
    const bool teen = text.size() >= 2 && text[text.size() - 2] == '1';
    if (whole && !teen && last == '1')
        return text + "st";
    if (whole && !teen && last == '2')
        return text + "nd";
    if (whole && !teen && last == '3')
        return text + "rd";
    return text + "th";
}

void AppendRateCellText(std::string& out, const std::optional<std::int64_t>& percentile,
                        const std::optional<std::int64_t>& upper) {
    // A missing percentile prints "-", so the cell is never empty.
    if (!percentile) {
        out += '-';
        return;
    }
    const std::string rate = BitRateFigure(*percentile);
    out += rate;
    if (!upper) {
        out += ", bound unknown";
        return;
    }
    // When the bound equals the percentile, only the figure is shown.
    if (*upper == *percentile)
        return;
    std::string bound = BitRateFigure(*upper);
    // When the bound ends in the same unit as the rate, the bound loses its unit: "80.0 Mbit/s"
    // with a bound of "95.0 Mbit/s" reads "80.0 Mbit/s, at most 95.0". A rate without a space
    // gives npos, and the size test then keeps the bound whole.
    const std::size_t unit = rate.rfind(' ');
    if (bound.size() > unit && bound.compare(bound.rfind(' '), std::string::npos, rate, unit) == 0)
        bound.resize(bound.rfind(' '));
    out += ", at most ";
    out += bound;
}

void AppendResolutionText(std::string& out, std::uint64_t seconds) {
    // Zero means no stretch length is known and leaves the cell empty.
    if (seconds == 0)
        return;
    // Names the largest unit that divides exactly: 7200 gives "2-hour rows", 5400 gives "90-minute
    // rows".
    if (seconds % 86'400 == 0)
        out += std::to_string(seconds / 86'400) + "-day rows";
    else if (seconds % 3'600 == 0)
        out += std::to_string(seconds / 3'600) + "-hour rows";
    else if (seconds % 60 == 0)
        out += std::to_string(seconds / 60) + "-minute rows";
    else
        out += std::to_string(seconds) + "-second rows";
}

std::string ByteFigure(double bytes) {
    std::string out;
    AppendByteFigure(out, bytes);
    return out;
}

} // namespace rodozez
