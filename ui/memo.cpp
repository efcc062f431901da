/*
 * Holds the report as UTF-8 bytes split into rows, and keeps the caret and anchor as byte offsets
 * into them, converting to UTF-16 positions only where Qt's accessibility interface asks for them.
 * Painting, hit-testing and caret placement each lay out one row at a time with a QTextLayout, and
 * only for the rows in view, so the cost does not grow with the report. Scrolling moves m_topRow,
 * and m_followEnd keeps the view on the last rows while lines are appended and across resizes.
 * EndAppend, NotifySelection and OfferPrimarySelection report changes to accessibility and the X11
 * selection once a step is complete.
 */
#include "memo.h"
#include "memo_detail.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

// The report view as a widget: painting the rows in view, the caret, selection, scrolling and
// the keys and mouse.
namespace rodozez {

using namespace memo_detail;

namespace {

constexpr int kMargin = 2; // pixels between the frame and the text

// Letters, digits and '_' (anything beyond ASCII counts as a letter).
bool IsWordByte(char c) {
    // The unsigned byte is tested because char may be signed; every byte of a multi-byte UTF-8
    // sequence counts as a letter, so word motions never stop inside a character.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80u || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

} // namespace

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent) {
    // A function-local static is initialised once per process, so the factory is installed by the
    // first memo only, however many are made.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(MemoAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    m_lineStarts.push_back(0);
    // The view scrolls through m_topRow and ScrollTo; the scroll area's own bars are never shown.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // columns(), visibleRows() and the row layout all read the metrics, so they are set before the
    // first resize or paint.
    UpdateFontMetrics();
}

void TMemo::EndAppend() {
    MoveCaretToEnd();
    ScrollToEnd();
    // Text appended since the last call is announced in UTF-16 units; for example, with 100
    // announced and 160 present, one insert event at 100 carries 60 units. m_announced advances
    // even with accessibility off, so text already shown is never announced later.
    if (m_announced < m_utf16Size && QAccessible::isActive()) {
        QAccessibleTextInsertEvent inserted(this, ClampToInt(m_announced),
                                            textRange(m_announced, m_utf16Size));
        QAccessible::updateAccessibility(&inserted);
    }
    m_announced = m_utf16Size;
    NotifySelection();
}

qsizetype TMemo::caretPosition() const {
    // The caret is kept in bytes; for example, after "é" (two bytes, one UTF-16 unit) byte 2
    // reports position 1.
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

int TMemo::TextWidth() const {
    // At least 1, so a viewport narrower than the margins still yields a positive width for layout
    // and division.
    return std::max(1, viewport()->width() - 2 * kMargin);
}

int TMemo::columns() const {
    const qreal advance =
        m_asciiAdvance > 0 ? m_asciiAdvance : QFontMetricsF(font()).averageCharWidth();
    const int width = TextWidth();
    // The truncated quotient is corrected both ways for floating rounding, so fit * advance <=
    // width < (fit + 1) * advance; for example, width 674 with advance 8 gives 84, and 85 * 8 =
    // 680 is too wide.
    auto fit = static_cast<int>(width / advance);
    while ((fit + 1) * advance <= width)
        ++fit;
    while (fit > 0 && fit * advance > width)
        --fit;
    return std::max(1, fit);
}

int TMemo::visibleRows() const {
    // Only rows that fit wholly count; a height of 300 with 14-pixel rows gives 298 / 14 = 21.
    return std::max(1, (viewport()->height() - kMargin) / m_rowHeight);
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
    // A point above the text gives -1, and the clamp below keeps the row within the text, so drags
    // past either edge pick the first or last row.
    const std::int64_t below = y < 0 ? -1 : static_cast<std::int64_t>(y / m_rowHeight);
    const std::int64_t row = std::clamp<std::int64_t>(m_topRow + below, 0, rows - 1);
    const RowSpan span = Row(row);
    QTextLayout layout(QString(), font(), viewport());
    LayOutRow(layout, span);
    const int unit = layout.lineAt(0).xToCursor(point.x() - kMargin);
    const QByteArrayView bytes = Bytes().sliced(span.start, span.end - span.start);
    // xToCursor answers in UTF-16 units of the row; ByteOfUnits turns that back into a byte offset
    // within the row.
    return span.start + ByteOfUnits(bytes, unit);
}

// The caret's x within its row, which rowMove keeps when Shift with up or down moves to another
// row.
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
    // The row one past visibleRows() is accepted because paintEvent draws that partly visible row
    // too.
    if (row < m_topRow || row > m_topRow + visibleRows())
        return {};
    const RowSpan span = Row(row);
    QTextLayout layout(QString(), font(), viewport());
    LayOutRow(layout, span);
    const QTextLine line = layout.lineAt(0);
    const auto unit = static_cast<int>(Utf16Length(Bytes().sliced(span.start, byte - span.start)));
    const qreal left = line.cursorToX(unit);
    // The next cursor position gives a multi-unit character its full width; at the row's end, a
    // space's width stands in. min and abs keep the rectangle valid for right-to-left text.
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

// Scrolls only as far as needed: the row becomes the first row when above the view, the last whole
// row when below.
void TMemo::ScrollToShow(std::int64_t row) {
    if (row < m_topRow)
        ScrollTo(row);
    else if (row >= m_topRow + visibleRows())
        ScrollTo(row - visibleRows() + 1);
}

void TMemo::ScrollTo(std::int64_t row) {
    // The top row is clamped so the last page is always full; with 100 rows and 21 in view,
    // ScrollTo(100) stops at 79 and sets m_followEnd.
    const std::int64_t last = std::max<std::int64_t>(0, rowCount() - visibleRows());
    m_topRow = std::clamp<std::int64_t>(row, 0, last);
    m_followEnd = m_topRow == last;
    viewport()->update();
}

void TMemo::ScrollToEnd() {
    ScrollTo(rowCount());
}

void TMemo::MoveCaretToEnd() {
    // Neither repaints nor notifies; EndAppend does both after scrolling.
    m_caret = m_bytes.size();
    m_anchor = m_caret;
}

void TMemo::MoveCaret(qsizetype byte, bool select) {
    // With select the anchor stays put, so Shift extends the selection from where it began.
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
    // Qt's accessibility events take a non-const object, although nothing here changes.
    auto* self = const_cast<TMemo*>(this);
    // An empty selection is a caret move; otherwise the range is reported in ascending order with
    // the caret at whichever end it is.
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
    // The anchor may lie after the caret, so the range is ordered first.
    const qsizetype start = std::min(m_anchor, m_caret);
    return QString::fromUtf8(m_bytes.constData() + start, std::max(m_anchor, m_caret) - start);
}

void TMemo::selectAll() {
    m_anchor = 0;
    m_caret = m_bytes.size();
    viewport()->update();
    NotifySelection();
    OfferPrimarySelection();
}

void TMemo::OfferPrimarySelection() const {
    // X11's middle-click paste: the selection is offered once it is made, not at every step of
    // a drag, since a selection of a whole report is megabytes.
    QClipboard* const clipboard = QGuiApplication::clipboard();
    if (m_anchor != m_caret && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void TMemo::copy() const {
    const QString text = selectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

QMenu* TMemo::createStandardContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copyAction = menu->addAction(tr("&Copy"), this, &TMemo::copy);
    copyAction->setObjectName(QStringLiteral("Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    // The enabled states are read when the menu is made, which happens afresh for each context
    // menu.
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
    // The caret is drawn only while the view has the focus and nothing is selected.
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
        // Clamping to the row leaves from < to only on rows the selection touches.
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
        // The clip goes back to the whole band so the caret is not cut by the selection's clip.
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
        // A new font changes the row height and the columns, so the rows are counted again and the
        // top row clamped.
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

// Returns false for keys it does not handle. Up, down and the page keys without Shift are taken by
// keyPressEvent as scrolling, so only their Select forms arrive here.
bool TMemo::MoveCaretByKey(QKeyEvent* event) {
    using Key = QKeySequence;
    const auto either = [event](Key::StandardKey move, Key::StandardKey select) {
        return event == move || event == select;
    };
    const bool select = event->modifiers().testFlag(Qt::ShiftModifier);
    // Past the first row gives the text's start and past the last its end; otherwise the byte
    // under the same x in the target row.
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
        // Next word skips the rest of the current word, then the gap; in "ab  cd" from byte 0 the
        // caret stops at 4, the start of "cd".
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
        // Start and end of the row as wrapped on screen, not of the text line.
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
    if (select)
        OfferPrimarySelection();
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
    // Shift-click keeps the earlier anchor and so extends the selection; other buttons go to the
    // base class.
    m_caret = ByteAt(event->position());
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_caret;
    viewport()->update();
    NotifySelection();
}

void TMemo::mouseMoveEvent(QMouseEvent* event) {
    // Moves without the left button held are ignored: no hover selection.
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
    if (event->button() == Qt::LeftButton)
        OfferPrimarySelection();
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype at = ByteAt(event->position());
    qsizetype start = at;
    // Only bytes are scanned, but every byte of a multi-byte character counts as a letter, so
    // characters stay whole. On a space the word before it is selected; in "ab cd" a double-click
    // at byte 2 selects "ab".
    while (start > 0 && IsWordByte(m_bytes[start - 1]))
        --start;
    qsizetype end = at;
    while (end < m_bytes.size() && IsWordByte(m_bytes[end]))
        ++end;
    m_anchor = start;
    m_caret = end;
    viewport()->update();
    NotifySelection();
    OfferPrimarySelection();
}

void TMemo::wheelEvent(QWheelEvent* event) {
    // Wheels with fine steps send parts of a step; the remainder keeps them until a whole step of
    // DefaultDeltasPerStep is reached, so three deltas of 40 make one step on the third. C++
    // division keeps the sign, so a delta of -50 leaves -50 and no step.
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder %= QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        ScrollTo(m_topRow - std::int64_t{steps} * QApplication::wheelScrollLines());
    event->accept();
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is deleted once exec() returns, whichever action was chosen.
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(this));
    menu->exec(event->globalPos());
}

} // namespace rodozez
