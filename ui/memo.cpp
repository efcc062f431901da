#include "memo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace rodozez {
namespace {

constexpr int kMargin = 2; // pixels between the frame and the text

// The offset where the row that starts at `start` ends, and where the next row starts.
template <typename Char> qsizetype NextRowStart(const Char* line, qsizetype start, int columns) {
    // The row may take one blank past the edge: a blank at the edge hangs invisibly.
    const qsizetype last = start + columns; // < the line's size, since the rest does not fit
    for (qsizetype i = last; i >= start; --i) {
        if (line[i] == u' ')
            return i + 1;
    }
    return last;
}

template <typename Char>
std::vector<qsizetype> WrapRowsOf(const Char* line, qsizetype size, int columns) {
    std::vector<qsizetype> starts{0};
    qsizetype start = 0;
    while (size - start > columns) {
        start = NextRowStart(line, start, columns);
        if (start < size)
            starts.push_back(start);
    }
    return starts;
}

template <typename Char> int CountRowsOf(const Char* line, qsizetype size, int columns) {
    int rows = 1;
    qsizetype start = 0;
    while (size - start > columns) {
        start = NextRowStart(line, start, columns);
        if (start < size)
            ++rows;
    }
    return rows;
}

// The same rule for any text, measured: a row holds the grapheme clusters whose advances fit
// in `width`, at least one; it ends after its last blank up to the first cluster that does not
// fit, or else before that cluster. Returns the UTF-16 offsets where the rows start.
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

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// UTF-16 units in valid UTF-8.
qsizetype Utf16Length(QByteArrayView bytes) {
    qsizetype units = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0u) != 0x80u ? 1 : 0;
        units += byte >= 0xF0u ? 1 : 0; // a surrogate pair
    }
    return units;
}

// The byte offset in valid UTF-8 of the UTF-16 offset `units` (the next character's start
// when `units` falls inside a surrogate pair).
qsizetype ByteOfUnits(QByteArrayView bytes, qsizetype units) {
    qsizetype at = 0;
    for (qsizetype seen = 0; at < bytes.size() && seen < units;) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const int length = byte < 0x80u ? 1 : byte < 0xE0u ? 2 : byte < 0xF0u ? 3 : 4;
        seen += length == 4 ? 2 : 1;
        at += length;
    }
    return std::min(at, bytes.size());
}

int ClampToInt(qsizetype value) {
    return static_cast<int>(std::clamp<qsizetype>(value, 0, std::numeric_limits<int>::max()));
}

// Letters, digits and '_' (anything beyond ASCII counts as a letter).
bool IsWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80u || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

// One row laid out in one line at (0, 0), never wrapped, left to right.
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

// What assistive technology reads of the memo: its text, caret and selection.
class TMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TMemoAccessible(TMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }
    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Value ? Memo()->toPlainText() : QAccessibleWidget::text(type);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || selectionCount() == 0)
            return;
        const qsizetype anchor = Memo()->anchorPosition();
        const qsizetype caret = Memo()->caretPosition();
        *startOffset = ClampToInt(std::min(anchor, caret));
        *endOffset = ClampToInt(std::max(anchor, caret));
    }
    int selectionCount() const override {
        return Memo()->anchorPosition() != Memo()->caretPosition() ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override {
        Memo()->setSelection(startOffset, endOffset); // one selection at most
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            Memo()->setSelection(Memo()->caretPosition(), Memo()->caretPosition());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            Memo()->setSelection(startOffset, endOffset);
    }
    int cursorPosition() const override { return ClampToInt(Memo()->caretPosition()); }
    void setCursorPosition(int position) override { Memo()->setSelection(position, position); }
    QString text(int startOffset, int endOffset) const override {
        return Memo()->textRange(startOffset, endOffset);
    }
    int characterCount() const override { return ClampToInt(Memo()->textLength()); }
    QRect characterRect(int offset) const override {
        const QRectF box = Memo()->characterRect(offset);
        if (box.isEmpty())
            return {};
        const QRect local = box.toAlignedRect();
        return {Memo()->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = Memo()->viewport()->mapFromGlobal(point);
        if (!Memo()->viewport()->rect().contains(local))
            return -1;
        return ClampToInt(Memo()->positionAt(local));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        Memo()->ensureVisible(endIndex);
        Memo()->ensureVisible(startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        // One font and colour throughout.
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    TMemo* Memo() const { return static_cast<TMemo*>(widget()); }
};

QAccessibleInterface* MemoAccessibleFactory(const QString&, QObject* object) {
    if (auto* memo = qobject_cast<TMemo*>(object))
        return new TMemoAccessible(memo);
    return nullptr;
}

} // namespace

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

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(MemoAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    m_lineStarts.push_back(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    UpdateFontMetrics();
}

void TMemo::setPlainText(const QString& text) {
    m_bytes.clear();
    m_lineStarts.clear();
    m_lineStarts.push_back(0);
    m_plainLines.assign(1, true);
    m_utf8Excess.clear();
    m_utf16Size = 0;
    m_announced = 0;
    m_linesCounted = 0;
    m_extraRows.clear();
    appendText(text);
}

void TMemo::AppendToLastLine(QByteArrayView piece, bool plain) {
    if (piece.isEmpty())
        return;
    m_bytes.append(piece.data(), piece.size());
    const auto last = static_cast<qsizetype>(m_lineStarts.size()) - 1;
    const qsizetype excess = plain ? 0 : piece.size() - Utf16Length(piece);
    m_utf16Size += piece.size() - excess;
    if (!plain)
        m_plainLines.back() = false;
    if (excess > 0) {
        if (!m_utf8Excess.empty() && m_utf8Excess.back().line == last)
            m_utf8Excess.back().through += excess;
        else
            m_utf8Excess.push_back({last, SumBefore(m_utf8Excess, last) + excess});
    }
    // The last line's rows are counted again.
    if (m_linesCounted > last) {
        m_linesCounted = last;
        if (!m_extraRows.empty() && m_extraRows.back().line == last)
            m_extraRows.pop_back();
    }
}

void TMemo::AppendLineBreak() {
    m_bytes.push_back('\n');
    ++m_utf16Size;
    m_lineStarts.push_back(m_bytes.size());
    m_plainLines.push_back(true);
}

void TMemo::AppendAnyUtf8(QByteArrayView text) {
    for (;;) {
        const qsizetype lineBreak = text.indexOf('\n');
        const QByteArrayView piece = lineBreak < 0 ? text : text.first(lineBreak);
        if (IsPrintableAscii(piece)) {
            AppendToLastLine(piece, true);
        } else {
            // Invalid sequences become the replacement character, one for each.
            AppendToLastLine(QString::fromUtf8(piece).toUtf8(), false);
        }
        if (lineBreak < 0)
            return;
        AppendLineBreak();
        text = text.sliced(lineBreak + 1);
    }
}

void TMemo::appendText(QStringView text) {
    AppendAnyUtf8(text.toUtf8());
    EndAppend();
}

void TMemo::appendUtf8(QByteArrayView text) {
    AppendAnyUtf8(text);
    EndAppend();
}

void TMemo::reserve(qsizetype bytes, qsizetype lines) {
    bytes = std::max<qsizetype>(bytes, 0);
    lines = std::max<qsizetype>(lines, 0);
    try {
        m_bytes.reserve(m_bytes.size() + bytes);
        m_lineStarts.reserve(m_lineStarts.size() + lines);
        m_plainLines.reserve(m_plainLines.size() + static_cast<std::size_t>(lines));
    } catch (const std::bad_alloc&) {
        // Only a guess was refused: the text grows step by step as it comes.
    }
}

void TMemo::EndAppend() {
    MoveCaretToEnd();
    ScrollToEnd();
    if (m_announced < m_utf16Size && QAccessible::isActive()) {
        QAccessibleTextInsertEvent inserted(this, ClampToInt(m_announced),
                                            textRange(m_announced, m_utf16Size));
        QAccessible::updateAccessibility(&inserted);
    }
    m_announced = m_utf16Size;
    NotifySelection();
}

QString TMemo::toPlainText() const {
    return QString::fromUtf8(Bytes());
}

QString TMemo::textRange(qsizetype from, qsizetype to) const {
    const qsizetype start = ByteOfUtf16(from);
    const qsizetype end = ByteOfUtf16(to);
    return start < end ? QString::fromUtf8(m_bytes.constData() + start, end - start) : QString();
}

qsizetype TMemo::caretPosition() const {
    return Utf16OfByte(m_caret);
}

qsizetype TMemo::anchorPosition() const {
    return Utf16OfByte(m_anchor);
}

void TMemo::setSelection(qsizetype anchor, qsizetype caret) {
    m_anchor = ByteOfUtf16(anchor);
    m_caret = ByteOfUtf16(caret);
    ensureVisible(caret);
    viewport()->update();
    NotifySelection();
}

qsizetype TMemo::LineEnd(qsizetype line) const noexcept {
    const qsizetype next = line + 1;
    return next < m_lineStarts.size() ? m_lineStarts[next] - 1 : m_bytes.size();
}

QByteArrayView TMemo::LineBytes(qsizetype line) const {
    const qsizetype start = m_lineStarts[line];
    return Bytes().sliced(start, LineEnd(line) - start);
}

qsizetype TMemo::LineOf(qsizetype byte) const {
    const auto found = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), byte);
    return static_cast<qsizetype>(found - m_lineStarts.begin()) - 1;
}

std::int64_t TMemo::SumBefore(const std::vector<LineSum>& sums, qsizetype line) {
    const auto after =
        std::lower_bound(sums.begin(), sums.end(), line,
                         [](const LineSum& sum, qsizetype l) { return sum.line < l; });
    return after == sums.begin() ? 0 : std::prev(after)->through;
}

qsizetype TMemo::Utf16Start(qsizetype line) const {
    return m_lineStarts[line] - SumBefore(m_utf8Excess, line);
}

qsizetype TMemo::ByteOfUtf16(qsizetype position) const {
    position = std::clamp<qsizetype>(position, 0, m_utf16Size);
    // The last line that starts at or before `position`.
    qsizetype low = 0;
    auto high = static_cast<qsizetype>(m_lineStarts.size());
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        if (Utf16Start(middle) <= position)
            low = middle;
        else
            high = middle;
    }
    const qsizetype units = position - Utf16Start(low);
    const qsizetype start = m_lineStarts[low];
    return start + (m_plainLines[static_cast<std::size_t>(low)]
                        ? units
                        : ByteOfUnits(LineBytes(low), units));
}

qsizetype TMemo::Utf16OfByte(qsizetype byte) const {
    const qsizetype line = LineOf(byte);
    const auto index = static_cast<std::size_t>(line);
    const qsizetype bytes = byte - m_lineStarts[line];
    return Utf16Start(line) +
           (m_plainLines[index] ? bytes : Utf16Length(LineBytes(line).first(bytes)));
}

qsizetype TMemo::PreviousCharacter(qsizetype byte) const {
    if (byte <= 0)
        return 0;
    --byte;
    while (byte > 0 && IsContinuation(m_bytes[byte]))
        --byte;
    return byte;
}

qsizetype TMemo::NextCharacter(qsizetype byte) const {
    if (byte >= m_bytes.size())
        return m_bytes.size();
    ++byte;
    while (byte < m_bytes.size() && IsContinuation(m_bytes[byte]))
        ++byte;
    return byte;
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

int TMemo::TextWidth() const {
    return std::max(1, viewport()->width() - 2 * kMargin);
}

int TMemo::columns() const {
    const qreal advance =
        m_asciiAdvance > 0 ? m_asciiAdvance : QFontMetricsF(font()).averageCharWidth();
    const int width = TextWidth();
    auto fit = static_cast<int>(width / advance);
    while ((fit + 1) * advance <= width)
        ++fit;
    while (fit > 0 && fit * advance > width)
        --fit;
    return std::max(1, fit);
}

int TMemo::visibleRows() const {
    return std::max(1, (viewport()->height() - kMargin) / m_rowHeight);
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

void TMemo::LayOutRow(QTextLayout& layout, RowSpan span) const {
    layout.setText(QString::fromUtf8(m_bytes.constData() + span.start, span.end - span.start));
    layout.setFont(font());
    LayOutOneLine(layout, TextWidth());
}

QPointF TMemo::RowOrigin(std::int64_t row) const {
    return {static_cast<qreal>(kMargin),
            static_cast<qreal>(kMargin + (row - m_topRow) * m_rowHeight)};
}

qsizetype TMemo::ByteAt(QPointF point) const {
    const std::int64_t rows = rowCount();
    const qreal y = point.y() - kMargin;
    const std::int64_t below = y < 0 ? -1 : static_cast<std::int64_t>(y / m_rowHeight);
    const std::int64_t row = std::clamp<std::int64_t>(m_topRow + below, 0, rows - 1);
    const RowSpan span = Row(row);
    QTextLayout layout(QString(), font(), viewport());
    LayOutRow(layout, span);
    const int unit = layout.lineAt(0).xToCursor(point.x() - kMargin);
    const QByteArrayView bytes = Bytes().sliced(span.start, span.end - span.start);
    return span.start + ByteOfUnits(bytes, unit);
}

qreal TMemo::CaretX() const {
    const RowSpan span = Row(RowOf(m_caret));
    QTextLayout layout(QString(), font(), viewport());
    LayOutRow(layout, span);
    const QByteArrayView bytes = Bytes().sliced(span.start, m_caret - span.start);
    return layout.lineAt(0).cursorToX(static_cast<int>(Utf16Length(bytes)));
}

QRectF TMemo::characterRect(qsizetype position) const {
    const qsizetype byte = ByteOfUtf16(position);
    const std::int64_t row = RowOf(byte);
    if (row < m_topRow || row > m_topRow + visibleRows())
        return {};
    const RowSpan span = Row(row);
    QTextLayout layout(QString(), font(), viewport());
    LayOutRow(layout, span);
    const QTextLine line = layout.lineAt(0);
    const auto unit = static_cast<int>(Utf16Length(Bytes().sliced(span.start, byte - span.start)));
    const qreal left = line.cursorToX(unit);
    const qreal right = unit < layout.text().size()
                            ? line.cursorToX(layout.nextCursorPosition(unit))
                            : left + QFontMetricsF(font(), viewport()).horizontalAdvance(u' ');
    const QPointF origin = RowOrigin(row);
    return {origin.x() + std::min(left, right), origin.y(), std::abs(right - left),
            static_cast<qreal>(m_rowHeight)};
}

qsizetype TMemo::positionAt(QPointF point) const {
    return Utf16OfByte(ByteAt(point));
}

void TMemo::ensureVisible(qsizetype position) {
    ScrollToShow(RowOf(ByteOfUtf16(position)));
}

void TMemo::ScrollToShow(std::int64_t row) {
    if (row < m_topRow)
        ScrollTo(row);
    else if (row >= m_topRow + visibleRows())
        ScrollTo(row - visibleRows() + 1);
}

void TMemo::ScrollTo(std::int64_t row) {
    const std::int64_t last = std::max<std::int64_t>(0, rowCount() - visibleRows());
    m_topRow = std::clamp<std::int64_t>(row, 0, last);
    m_followEnd = m_topRow == last;
    viewport()->update();
}

void TMemo::ScrollToEnd() {
    ScrollTo(rowCount());
}

void TMemo::MoveCaretToEnd() {
    m_caret = m_bytes.size();
    m_anchor = m_caret;
}

void TMemo::MoveCaret(qsizetype byte, bool select) {
    m_caret = std::clamp<qsizetype>(byte, 0, m_bytes.size());
    if (!select)
        m_anchor = m_caret;
    ScrollToShow(RowOf(m_caret));
    viewport()->update();
    NotifySelection();
}

void TMemo::NotifySelection() const {
    if (!QAccessible::isActive())
        return;
    auto* self = const_cast<TMemo*>(this);
    if (m_anchor == m_caret) {
        QAccessibleTextCursorEvent moved(self, ClampToInt(caretPosition()));
        QAccessible::updateAccessibility(&moved);
        return;
    }
    const qsizetype anchor = anchorPosition();
    const qsizetype caret = caretPosition();
    QAccessibleTextSelectionEvent selected(self, ClampToInt(std::min(anchor, caret)),
                                           ClampToInt(std::max(anchor, caret)));
    selected.setCursorPosition(ClampToInt(caret));
    QAccessible::updateAccessibility(&selected);
}

QString TMemo::selectedText() const {
    const qsizetype start = std::min(m_anchor, m_caret);
    return QString::fromUtf8(m_bytes.constData() + start, std::max(m_anchor, m_caret) - start);
}

void TMemo::selectAll() {
    m_anchor = 0;
    m_caret = m_bytes.size();
    viewport()->update();
    NotifySelection();
}

void TMemo::copy() const {
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

QMenu* TMemo::createStandardContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copyAction = menu->addAction(tr("&Copy"), this, &TMemo::copy);
    copyAction->setObjectName(QStringLiteral("Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(m_anchor != m_caret);
    menu->addSeparator();
    QAction* selectAllAction = menu->addAction(tr("Select &All"), this, &TMemo::selectAll);
    selectAllAction->setObjectName(QStringLiteral("SelectAll"));
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(!m_bytes.isEmpty());
    return menu;
}

void TMemo::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QColor text = palette().color(QPalette::Text);
    const qsizetype selectionStart = std::min(m_anchor, m_caret);
    const qsizetype selectionEnd = std::max(m_anchor, m_caret);
    const std::int64_t caretRow =
        hasFocus() && selectionStart == selectionEnd ? RowOf(m_caret) : -1;
    // One row more than fit wholly: the last one may show in part.
    const std::int64_t end = std::min<std::int64_t>(rowCount(), m_topRow + visibleRows() + 1);
    QTextLayout layout(QString(), font(), viewport());
    for (std::int64_t row = m_topRow; row < end; ++row) {
        const RowSpan span = Row(row);
        LayOutRow(layout, span);
        const QTextLine line = layout.lineAt(0);
        const QByteArrayView bytes = Bytes().sliced(span.start, span.end - span.start);
        const QPointF origin = RowOrigin(row);
        // The row is drawn whole, and its selected part drawn again over the highlight, clipped
        // to it: the characters stay where the layout put them, and the highlight's edges lie
        // on the gaps between them, to the device pixel.
        const QRectF band(0, origin.y(), viewport()->width(), m_rowHeight);
        painter.setClipRect(band);
        painter.setPen(text);
        layout.draw(&painter, origin);
        const qsizetype from = std::clamp(selectionStart, span.start, span.end);
        const qsizetype to = std::clamp(selectionEnd, span.start, span.end);
        if (from < to) {
            const qreal left =
                line.cursorToX(static_cast<int>(Utf16Length(bytes.first(from - span.start))));
            const qreal right =
                line.cursorToX(static_cast<int>(Utf16Length(bytes.first(to - span.start))));
            const QRectF selected(origin.x() + std::min(left, right), origin.y(),
                                  std::abs(right - left), m_rowHeight);
            painter.fillRect(selected, palette().highlight());
            painter.setClipRect(selected);
            painter.setPen(palette().color(QPalette::HighlightedText));
            layout.draw(&painter, origin);
            painter.setPen(text);
        }
        painter.setClipRect(band);
        if (row == caretRow)
            layout.drawCursor(&painter, origin,
                              static_cast<int>(Utf16Length(bytes.first(m_caret - span.start))));
    }
}

void TMemo::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The rows are counted again at the new width; the view keeps the end or its first row.
    if (m_followEnd)
        ScrollToEnd();
    else
        ScrollTo(m_topRow);
}

void TMemo::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateFontMetrics();
        ScrollTo(m_followEnd ? rowCount() : m_topRow);
    }
}

void TMemo::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the caret shows while the view has the focus
}

void TMemo::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool TMemo::MoveCaretByKey(QKeyEvent* event) {
    using Key = QKeySequence;
    const auto either = [event](Key::StandardKey move, Key::StandardKey select) {
        return event == move || event == select;
    };
    const bool select = event->modifiers().testFlag(Qt::ShiftModifier);
    const auto rowMove = [this](std::int64_t by) -> qsizetype {
        const std::int64_t row = RowOf(m_caret) + by;
        if (row < 0)
            return 0;
        if (row >= rowCount())
            return m_bytes.size();
        const qreal x = CaretX();
        const RowSpan span = Row(row);
        QTextLayout layout(QString(), font(), viewport());
        LayOutRow(layout, span);
        const QByteArrayView bytes = Bytes().sliced(span.start, span.end - span.start);
        return span.start + ByteOfUnits(bytes, layout.lineAt(0).xToCursor(x));
    };
    qsizetype to = m_caret;
    if (either(Key::MoveToNextChar, Key::SelectNextChar)) {
        to = NextCharacter(m_caret);
    } else if (either(Key::MoveToPreviousChar, Key::SelectPreviousChar)) {
        to = PreviousCharacter(m_caret);
    } else if (either(Key::MoveToNextWord, Key::SelectNextWord)) {
        while (to < m_bytes.size() && IsWordByte(m_bytes[to]))
            to = NextCharacter(to);
        while (to < m_bytes.size() && !IsWordByte(m_bytes[to]))
            to = NextCharacter(to);
    } else if (either(Key::MoveToPreviousWord, Key::SelectPreviousWord)) {
        while (to > 0 && !IsWordByte(m_bytes[to - 1]))
            to = PreviousCharacter(to);
        while (to > 0 && IsWordByte(m_bytes[to - 1]))
            to = PreviousCharacter(to);
    } else if (either(Key::MoveToStartOfLine, Key::SelectStartOfLine)) {
        to = Row(RowOf(m_caret)).start;
    } else if (either(Key::MoveToEndOfLine, Key::SelectEndOfLine)) {
        to = Row(RowOf(m_caret)).end;
    } else if (event == Key::SelectNextLine) {
        to = rowMove(1);
    } else if (event == Key::SelectPreviousLine) {
        to = rowMove(-1);
    } else if (event == Key::SelectNextPage) {
        to = rowMove(visibleRows());
    } else if (event == Key::SelectPreviousPage) {
        to = rowMove(-visibleRows());
    } else if (event == Key::SelectStartOfDocument) {
        to = 0;
    } else if (event == Key::SelectEndOfDocument) {
        to = m_bytes.size();
    } else {
        return false;
    }
    MoveCaret(to, select);
    return true;
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    // Without Shift the keys that go up and down scroll the view, as they always have here; with
    // Shift they move the caret and the selection with it, as in any text box.
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::MoveToStartOfDocument) {
        ScrollTo(0);
    } else if (event == QKeySequence::MoveToEndOfDocument) {
        ScrollToEnd();
    } else if (event == QKeySequence::MoveToPreviousPage) {
        ScrollTo(m_topRow - visibleRows());
    } else if (event == QKeySequence::MoveToNextPage) {
        ScrollTo(m_topRow + visibleRows());
    } else if (event == QKeySequence::MoveToPreviousLine) {
        ScrollTo(m_topRow - 1);
    } else if (event == QKeySequence::MoveToNextLine) {
        ScrollTo(m_topRow + 1);
    } else if (!MoveCaretByKey(event)) {
        // Read-only: typing goes nowhere, and shortcuts reach the window.
        event->ignore();
        return;
    }
    event->accept();
}

void TMemo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_caret = ByteAt(event->position());
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_caret;
    viewport()->update();
    NotifySelection();
}

void TMemo::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = event->position();
    // Dragging past the top or bottom edge scrolls a row at a time.
    if (point.y() < 0)
        ScrollTo(m_topRow - 1);
    else if (point.y() >= viewport()->height())
        ScrollTo(m_topRow + 1);
    m_caret = ByteAt(point);
    viewport()->update();
    NotifySelection();
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
    // The selection was made while the button was held; the release only ends the drag.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype at = ByteAt(event->position());
    qsizetype start = at;
    while (start > 0 && IsWordByte(m_bytes[start - 1]))
        --start;
    qsizetype end = at;
    while (end < m_bytes.size() && IsWordByte(m_bytes[end]))
        ++end;
    m_anchor = start;
    m_caret = end;
    viewport()->update();
    NotifySelection();
}

void TMemo::wheelEvent(QWheelEvent* event) {
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder %= QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        ScrollTo(m_topRow - std::int64_t{steps} * QApplication::wheelScrollLines());
    event->accept();
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(this));
    menu->exec(event->globalPos());
}

} // namespace rodozez
