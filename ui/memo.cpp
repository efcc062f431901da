#include "memo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStringDecoder>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace rodozez {
namespace {

constexpr int kMargin = 2; // pixels between the frame and the text

// The offset where the row that starts at `start` ends, and where the next row starts.
qsizetype NextRowStart(QStringView line, qsizetype start, int columns) {
    // The row may take one blank past the edge: a blank at the edge hangs invisibly.
    const qsizetype last = start + columns; // < line.size(), since the rest does not fit
    for (qsizetype i = last; i >= start; --i) {
        if (line[i] == u' ')
            return i + 1;
    }
    return last;
}

bool IsWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

std::vector<qsizetype> WrapRows(QStringView line, int columns) {
    std::vector<qsizetype> starts{0};
    qsizetype start = 0;
    while (line.size() - start > columns) {
        start = NextRowStart(line, start, columns);
        if (start < line.size())
            starts.push_back(start);
    }
    return starts;
}

int CountRows(QStringView line, int columns) {
    int rows = 1;
    qsizetype start = 0;
    while (line.size() - start > columns) {
        start = NextRowStart(line, start, columns);
        if (start < line.size())
            ++rows;
    }
    return rows;
}

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_layoutColumns = columns();
}

void TMemo::setPlainText(const QString& text) {
    m_text.clear();
    m_indexedTo = 0;
    m_lineStarts.assign(1, 0);
    m_rowsBefore.assign({0, 1});
    appendText(text);
}

void TMemo::appendText(QStringView text) {
    m_text += text;
    endAppend();
}

void TMemo::AppendDecoded(QByteArrayView text) {
    const qsizetype from = m_text.size();
    // Stateless: a sequence cut off at the end is replaced now, not kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    m_text.resize(from + decoder.requiredSpace(text.size()));
    const QChar* end = decoder.appendToBuffer(m_text.data() + from, text);
    m_text.truncate(end - m_text.constData());
}

void TMemo::appendUtf8(QByteArrayView text) {
    AppendDecoded(text);
    endAppend();
}

void TMemo::appendUtf8Line(QByteArrayView line) {
    AppendDecoded(line);
    m_text += u'\n';
}

void TMemo::endAppend() {
    IndexNewText();
    MoveCaretToEnd();
    ScrollToEnd();
}

qsizetype TMemo::lineCount() const {
    IndexNewText();
    return static_cast<qsizetype>(m_lineStarts.size());
}

qsizetype TMemo::LineEnd(qsizetype line) const noexcept {
    const auto next = static_cast<std::size_t>(line) + 1;
    return next < m_lineStarts.size() ? m_lineStarts[next] - 1 : m_text.size();
}

QStringView TMemo::LineText(qsizetype line) const {
    const qsizetype start = m_lineStarts[static_cast<std::size_t>(line)];
    return QStringView(m_text).mid(start, LineEnd(line) - start);
}

void TMemo::IndexNewText() const {
    if (m_indexedTo == m_text.size())
        return;
    // The last line known may have grown, so its rows are counted again with the new lines'.
    const auto firstChanged = m_lineStarts.size() - 1;
    for (qsizetype i = m_text.indexOf(u'\n', m_indexedTo); i >= 0; i = m_text.indexOf(u'\n', i + 1))
        m_lineStarts.push_back(i + 1);
    m_indexedTo = m_text.size();
    if (columns() != m_layoutColumns) {
        RelayOut();
        return;
    }
    m_rowsBefore.resize(firstChanged + 1);
    for (auto line = static_cast<qsizetype>(firstChanged);
         line < static_cast<qsizetype>(m_lineStarts.size()); ++line)
        m_rowsBefore.push_back(m_rowsBefore.back() + CountRows(LineText(line), m_layoutColumns));
}

void TMemo::EnsureLayout() const {
    IndexNewText();
    if (columns() != m_layoutColumns)
        RelayOut();
}

void TMemo::RelayOut() const {
    m_layoutColumns = columns();
    m_rowsBefore.resize(1);
    for (qsizetype line = 0; line < static_cast<qsizetype>(m_lineStarts.size()); ++line)
        m_rowsBefore.push_back(m_rowsBefore.back() + CountRows(LineText(line), m_layoutColumns));
}

int TMemo::CharWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(u'M'));
}

int TMemo::RowHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int TMemo::columns() const {
    return std::max(1, (viewport()->width() - 2 * kMargin) / CharWidth());
}

int TMemo::visibleRows() const {
    return std::max(1, (viewport()->height() - kMargin) / RowHeight());
}

std::int64_t TMemo::rowCount() const {
    EnsureLayout();
    return m_rowsBefore.back();
}

TMemo::RowSpan TMemo::Row(std::int64_t row) const {
    EnsureLayout();
    // The line is the last one with no more rows above it than `row`.
    const auto linesEnd = m_rowsBefore.end() - 1;
    const auto found = std::upper_bound(m_rowsBefore.begin(), linesEnd, row);
    const auto line = static_cast<qsizetype>(found - m_rowsBefore.begin()) - 1;
    const std::vector<qsizetype> starts = WrapRows(LineText(line), m_layoutColumns);
    const auto k = static_cast<std::size_t>(row - m_rowsBefore[static_cast<std::size_t>(line)]);
    const qsizetype lineStart = m_lineStarts[static_cast<std::size_t>(line)];
    return {lineStart + starts[k],
            k + 1 < starts.size() ? lineStart + starts[k + 1] : LineEnd(line)};
}

qsizetype TMemo::PositionAt(QPoint point) const {
    const std::int64_t rows = rowCount();
    const int y = point.y() - kMargin;
    const std::int64_t below = y < 0 ? -1 : y / RowHeight();
    const std::int64_t row = std::clamp<std::int64_t>(m_topRow + below, 0, rows - 1);
    const RowSpan span = Row(row);
    const qsizetype column =
        (std::max(0, point.x() - kMargin) + CharWidth() / 2) / CharWidth(); // nearest gap
    return span.start + std::min(column, span.end - span.start);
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
    m_caret = m_text.size();
    m_anchor = m_caret;
}

QString TMemo::selectedText() const {
    const qsizetype start = std::min(m_anchor, m_caret);
    return m_text.mid(start, std::max(m_anchor, m_caret) - start);
}

void TMemo::selectAll() {
    m_anchor = 0;
    m_caret = m_text.size();
    viewport()->update();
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
    selectAllAction->setEnabled(!m_text.isEmpty());
    return menu;
}

void TMemo::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int charWidth = CharWidth();
    const int rowHeight = RowHeight();
    const int ascent = fontMetrics().ascent();
    const qsizetype selectionStart = std::min(m_anchor, m_caret);
    const qsizetype selectionEnd = std::max(m_anchor, m_caret);
    const std::int64_t rows = rowCount();
    // One row more than fit wholly: the last one may show in part.
    const std::int64_t end = std::min<std::int64_t>(rows, m_topRow + visibleRows() + 1);
    int top = kMargin;
    for (std::int64_t row = m_topRow; row < end; ++row, top += rowHeight) {
        const RowSpan span = Row(row);
        // The row in up to three parts: before, in and after the selection.
        const qsizetype cuts[] = {span.start, std::clamp(selectionStart, span.start, span.end),
                                  std::clamp(selectionEnd, span.start, span.end), span.end};
        for (int part = 0; part < 3; ++part) {
            const qsizetype from = cuts[part];
            const qsizetype to = cuts[part + 1];
            if (from == to)
                continue;
            const int x = kMargin + static_cast<int>(from - span.start) * charWidth;
            if (part == 1) {
                painter.fillRect(x, top, static_cast<int>(to - from) * charWidth, rowHeight,
                                 palette().highlight());
                painter.setPen(palette().color(QPalette::HighlightedText));
            } else {
                painter.setPen(palette().color(QPalette::Text));
            }
            painter.drawText(QPoint(x, top + ascent), m_text.mid(from, to - from));
        }
    }
}

void TMemo::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The rows are counted again when they are next needed; only the view's place is fixed now.
    if (m_followEnd)
        ScrollToEnd();
    else
        ScrollTo(m_topRow);
}

void TMemo::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ScrollTo(m_followEnd ? rowCount() : m_topRow);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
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
    } else {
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
    m_caret = PositionAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_caret;
    viewport()->update();
}

void TMemo::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past the top or bottom edge scrolls a row at a time.
    if (point.y() < 0)
        ScrollTo(m_topRow - 1);
    else if (point.y() >= viewport()->height())
        ScrollTo(m_topRow + 1);
    m_caret = PositionAt(point);
    viewport()->update();
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
    // The selection was made while the button was held; the release only ends the drag.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype at = PositionAt(event->position().toPoint());
    qsizetype start = at;
    while (start > 0 && IsWordCharacter(m_text[start - 1]))
        --start;
    qsizetype end = at;
    while (end < m_text.size() && IsWordCharacter(m_text[end]))
        ++end;
    m_anchor = start;
    m_caret = end;
    viewport()->update();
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
