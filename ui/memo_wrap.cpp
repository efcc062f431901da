// The report view's rows: where lines wrap, counted for all lines and found for those in view.
#include "memo.h"
#include "memo_detail.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rodozez {
namespace memo_detail {

std::vector<qsizetype> MeasuredRows(const QString& line, qreal width,
                                    const QFontMetricsF& metrics) {
    if (metrics.horizontalAdvance(line) <= width)
        return {0};                   // most lines: one measure
    std::vector<qsizetype> bounds{0}; // where clusters start, and the line's end
    std::vector<qreal> xs{0};         // the advance from the line's start to each of them
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        xs.push_back(xs.back() +
                     metrics.horizontalAdvance(line.mid(bounds.back(), end - bounds.back())));
        bounds.push_back(end);
    }
    std::vector<qsizetype> starts{0};
    const std::size_t last = bounds.size() - 1;
    std::size_t start = 0;
    while (xs[last] - xs[start] > width) {
        std::size_t edge = start + 1; // the first cluster that does not fit
        while (edge < last && xs[edge + 1] - xs[start] <= width)
            ++edge;
        std::size_t next = edge;
        for (std::size_t k = edge + 1; k-- > start;) {
            if (k < last && line[bounds[k]] == u' ') {
                next = k + 1;
                break;
            }
        }
        start = next;
        if (start < last)
            starts.push_back(bounds[start]);
    }
    return starts;
}

void LayOutOneLine(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

} // namespace memo_detail

using namespace memo_detail;

// Every report line is checked, so eight bytes are checked at a time: the high bit of
// a byte of `bad` is set by a byte of 0x80 or above, a byte below 0x20 (which borrows) or a byte
// 0x7F (which xor 0x7F is zero and borrows). A borrow may mark the next byte too, but only after
// a byte that was out of range anyway.
bool IsPrintableAscii(QByteArrayView bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::uint64_t bad = 0;
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        const std::uint64_t xored = word ^ (kOnes * 0x7Fu);
        bad |= word | ((word - kOnes * 0x20u) & ~word) | ((xored - kOnes) & ~xored);
    }
    bool plain = (bad & kHigh) == 0;
    for (; i < bytes.size(); ++i)
        plain &= static_cast<unsigned char>(bytes[i]) - 0x20u < 0x5Fu;
    return plain;
}

std::vector<qsizetype> WrapRows(QStringView line, int columns) {
    return WrapRowsOf(line.utf16(), line.size(), columns);
}

int CountRows(QStringView line, int columns) {
    return CountRowsOf(line.utf16(), line.size(), columns);
}

void TMemo::UpdateFontMetrics() {
    // Every printable ASCII character, and pairs that a proportional font would kern.
    QString sample;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        sample += QChar(c);
    sample += QStringLiteral("AVAWATTaToLTYyf.r,");
    QTextLayout layout(sample, font(), viewport());
    LayOutOneLine(layout, 1e6);
    const QTextLine line = layout.lineAt(0);
    const qreal advance = line.cursorToX(1);
    bool even = advance > 0;
    for (int i = 2; even && i <= sample.size(); ++i)
        even = line.cursorToX(i) == i * advance; // exact: both are sums of 1/64 pixels
    m_asciiAdvance = even ? advance : 0;
    m_rowHeight = std::max(1, fontMetrics().lineSpacing());
    m_layoutWidth = -1; // every line is counted again
}

std::vector<qsizetype> TMemo::RowStarts(qsizetype line) const {
    const QByteArrayView bytes = LineBytes(line);
    if (m_plainLines[static_cast<std::size_t>(line)] && m_asciiAdvance > 0)
        return WrapRowsOf(bytes.data(), bytes.size(), m_layoutColumns);
    std::vector<qsizetype> starts =
        MeasuredRows(QString::fromUtf8(bytes), m_layoutWidth, QFontMetricsF(font(), viewport()));
    // From UTF-16 offsets to byte offsets, in one walk.
    qsizetype byte = 0;
    qsizetype unit = 0;
    for (qsizetype& start : starts) {
        byte += ByteOfUnits(bytes.sliced(byte), start - unit);
        unit = start;
        start = byte;
    }
    return starts;
}

int TMemo::CountLineRows(qsizetype line) const {
    if (m_plainLines[static_cast<std::size_t>(line)] && m_asciiAdvance > 0) {
        const QByteArrayView bytes = LineBytes(line);
        return CountRowsOf(bytes.data(), bytes.size(), m_layoutColumns);
    }
    return static_cast<int>(RowStarts(line).size());
}

void TMemo::EnsureLayout() const {
    if (TextWidth() != m_layoutWidth) {
        m_layoutWidth = TextWidth();
        m_layoutColumns = columns();
        m_linesCounted = 0;
        m_extraRows.clear();
    }
    const auto lines = static_cast<qsizetype>(m_lineStarts.size());
    std::int64_t extra = m_extraRows.empty() ? 0 : m_extraRows.back().through;
    for (; m_linesCounted < lines; ++m_linesCounted) {
        const int rows = CountLineRows(m_linesCounted);
        if (rows > 1) {
            extra += rows - 1;
            m_extraRows.push_back({m_linesCounted, extra});
        }
    }
}

std::int64_t TMemo::RowsBefore(qsizetype line) const {
    return line + SumBefore(m_extraRows, line);
}

qsizetype TMemo::LineOfRow(std::int64_t row) const {
    // The last line of several rows that starts at or before `row`; the lines between those
    // have one row each.
    std::size_t low = 0;
    std::size_t high = m_extraRows.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::int64_t first =
            m_extraRows[middle].line + (middle > 0 ? m_extraRows[middle - 1].through : 0);
        if (first <= row)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return static_cast<qsizetype>(row);
    const LineSum& wrapped = m_extraRows[low - 1];
    if (row <= wrapped.line + wrapped.through)
        return wrapped.line; // the row is one of its rows
    return static_cast<qsizetype>(row - wrapped.through);
}

std::int64_t TMemo::rowCount() const {
    EnsureLayout();
    return m_linesCounted + (m_extraRows.empty() ? 0 : m_extraRows.back().through);
}

TMemo::RowSpan TMemo::Row(std::int64_t row) const {
    EnsureLayout();
    const qsizetype line = LineOfRow(row);
    const std::vector<qsizetype> starts = RowStarts(line);
    const auto k = static_cast<std::size_t>(row - RowsBefore(line));
    const qsizetype lineStart = m_lineStarts[line];
    return {lineStart + starts[k],
            k + 1 < starts.size() ? lineStart + starts[k + 1] : LineEnd(line)};
}

std::int64_t TMemo::RowOf(qsizetype byte) const {
    EnsureLayout();
    // Where a row wraps, its end is the next row's start, and shows there.
    const qsizetype line = LineOf(byte);
    const std::vector<qsizetype> starts = RowStarts(line);
    const qsizetype inLine = byte - m_lineStarts[line];
    const auto k = std::upper_bound(starts.begin(), starts.end(), inLine) - starts.begin() - 1;
    return RowsBefore(line) + k;
}

} // namespace rodozez
