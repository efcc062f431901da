// The table for people: exact bytes beside 1024-based figures, one block per log, and the logs
// combined by the summary in a last block.
#include <algorithm>
#include <cmath>
#include <utility>

#include "exact_total.h"
#include "summary_formats.h"

namespace rodozez {
namespace {

// Appends "512 B", "1.50 KiB" and so on (see ByteFigure), written by hand: printf's decimal mark
// would follow the process's locale.
void AppendByteFigure(std::string& out, double bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (std::fabs(bytes) < 1024) {
        AppendNumber(out, static_cast<long long>(bytes));
        out += " B";
        return;
    }
    double scaled = bytes / 1024;
    std::size_t unit = 0;
    while (std::fabs(scaled) >= 1024 && unit + 1 < std::size(kUnits)) {
        scaled /= 1024;
        ++unit;
    }
    const long long hundredths = std::llround(std::fabs(scaled) * 100);
    if (scaled < 0)
        out += '-';
    AppendNumber(out, hundredths / 100);
    out += '.';
    out += static_cast<char>('0' + hundredths % 100 / 10);
    out += static_cast<char>('0' + hundredths % 10);
    out += ' ';
    out += kUnits[unit];
}

// Appends "  covered 87.5%" where the line's seconds are not all covered, rounded down so that
// a partly covered line never shows 100.0%.
void AppendCoveredMark(std::string& out, const CombinedRow& line) {
    const long double covered = line.covered.Value();
    if (line.span <= 0 || covered >= line.span)
        return;
    auto permille = static_cast<long long>(std::floor(covered * 1000 / line.span));
    permille = std::clamp(permille, 0LL, 999LL);
    out += "  covered ";
    AppendNumber(out, permille / 10);
    out += '.';
    out += static_cast<char>('0' + permille % 10);
    out += '%';
}

// The lines of one block of the table, gathered so that each column can be as wide as its
// widest cell. The cells' texts go into one buffer that is reused from block to block, so a
// line costs no allocation.
class TableBlock {
public:
    static constexpr int kColumns = 3;              // in, out, in + out
    static constexpr int kCells = 2 + 2 * kColumns; // period, number and figure each, mark

    void Clear() {
        m_text.clear();
        m_cellEnds.clear();
        std::fill(std::begin(m_widths), std::end(m_widths), 0);
        m_widths[0] = 6; // "period"
    }

    // `period` must not lie in this block's own buffer.
    void AddLine(std::string_view period, const CombinedRow& line) {
        m_text += period;
        EndCell(0);
        const ExactTotal* totals[kColumns] = {&line.in, &line.out, &line.both};
        for (int i = 0; i < kColumns; ++i) {
            totals[i]->AppendText(m_text);
            EndCell(1 + 2 * i);
            AppendByteFigure(m_text, static_cast<double>(totals[i]->Value()));
            EndCell(2 + 2 * i);
        }
        AppendCoveredMark(m_text, line);
        EndCell(kCells - 1);
    }

    void Write(std::string& out, std::string_view title) const {
        static constexpr std::string_view kHeads[kColumns] = {"in", "out", "in + out"};
        out += title;
        out += '\n';
        Pad(out, "period", m_widths[0], false);
        for (int i = 0; i < kColumns; ++i) {
            out += "  ";
            Pad(out, kHeads[i], m_widths[1 + 2 * i] + 1 + m_widths[2 + 2 * i], true);
        }
        out += '\n';
        std::size_t start = 0;
        for (std::size_t cell = 0; cell < m_cellEnds.size(); ++cell) {
            const auto column = static_cast<int>(cell % kCells);
            const std::string_view text(m_text.data() + start, m_cellEnds[cell] - start);
            start = m_cellEnds[cell];
            if (column == kCells - 1) {
                out += text;
                out += '\n';
                continue;
            }
            if (column > 0)
                out += column % 2 == 1 ? "  " : " ";
            Pad(out, text, m_widths[column], column > 0);
        }
        out += '\n';
    }

private:
    void EndCell(int column) {
        const std::size_t start = m_cellEnds.empty() ? 0 : m_cellEnds.back();
        m_widths[column] = std::max(m_widths[column], m_text.size() - start);
        m_cellEnds.push_back(m_text.size());
    }

    static void Pad(std::string& out, std::string_view text, std::size_t width, bool right) {
        const std::size_t fill = width > text.size() ? width - text.size() : 0;
        if (right)
            out.append(fill, ' ');
        out += text;
        if (!right)
            out.append(fill, ' ');
    }

    std::string m_text;
    std::vector<std::size_t> m_cellEnds;
    std::size_t m_widths[kCells] = {};
};

class TextWriter final : public SummaryWriter {
public:
    TextWriter(PeriodText periodText, bool severalLogs)
        : m_periodText(std::move(periodText)), m_severalLogs(severalLogs) {}

    void Begin(std::string&) override {}

    void Add(std::string& out, const LogSummary& log) override {
        if (log.rows.empty()) {
            out += log.title;
            out += "\nno entries in the range\n\n";
            return;
        }
        m_block.Clear();
        CombinedRow total;
        for (const PeriodTotals& row : log.rows) {
            CombinedRow line;
            line.Add(row);
            m_period.clear();
            m_periodText(row.start, row.end, m_period);
            m_block.AddLine(m_period, line);
            total.Add(row);
        }
        if (log.rows.size() > 1)
            m_block.AddLine("total", total);
        m_block.Write(out, log.title);
    }

    void End(std::string& out, const CombinedRows& combined) override {
        if (!m_severalLogs)
            return;
        m_block.Clear();
        for (const CombinedRow& period : combined.periods) {
            m_period.clear();
            m_periodText(period.start, period.end, m_period);
            m_block.AddLine(m_period, period);
        }
        m_block.AddLine("overall", combined.overall);
        m_block.Write(out, "all logs");
    }

private:
    PeriodText m_periodText;
    bool m_severalLogs;
    TableBlock m_block;
    std::string m_period;
};

} // namespace

std::unique_ptr<SummaryWriter> MakeTextWriter(PeriodText periodText, bool severalLogs) {
    return std::make_unique<TextWriter>(std::move(periodText), severalLogs);
}

std::string ByteFigure(double bytes) {
    std::string out;
    AppendByteFigure(out, bytes);
    return out;
}

} // namespace rodozez
