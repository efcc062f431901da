#pragma once
// The report log's view: a read-only, word-wrapping text box that keeps its text as UTF-8 with
// the starts of its lines, and lays out and paints only the rows in view. A run appends up to a
// million lines at once; a text document would keep them in UTF-16 and build a block for each.
//
// Every row in view is laid out, drawn, hit-tested and selected through one QTextLayout of its
// own text, so the pieces agree to the fraction of a pixel whatever the font and scale factor.
// Only the choice of where rows break is made without it: by counting characters when the font
// is shown to advance evenly over printable ASCII and the line holds nothing else, and by
// measuring the line's characters otherwise.

#include <QAbstractScrollArea>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <cstdint>
#include <vector>

#include "memo_store.h"

class QMenu;
class QTextLayout;

namespace rodozez {

// The rows of one line (without its line break) wrapped at `columns` characters, as the offsets
// where each row starts; the first is 0 and there is at least one row, even for an empty line.
// A row ends after its last blank that fits (a blank may hang past the edge), or else at the
// column limit. `columns` is at least 1.
std::vector<qsizetype> WrapRows(QStringView line, int columns);
// The number of rows WrapRows gives, without keeping them.
int CountRows(QStringView line, int columns);
// Whether every byte is printable ASCII (0x20 to 0x7E): one UTF-16 unit and, in a fixed-pitch
// font, one column each.
bool IsPrintableAscii(QByteArrayView bytes);

class TMemo : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);

    // Replaces the whole text; the caret goes to its end and the end comes into view.
    void setPlainText(const QString& text);
    // Adds `text` (which may hold line breaks) at the very end; the caret goes to the new end,
    // the selection goes, and the end comes into view. Costs amortised O(text's length), plus
    // the rows of the last line if `text` continues it.
    void appendText(QStringView text);
    // The same for UTF-8 text, kept as it comes (a run's report is megabytes); an invalid
    // sequence shows as the replacement character.
    void appendUtf8(QByteArrayView text);
    // Makes room for `bytes` more of UTF-8 text in `lines` more lines, so that a run's report
    // grows the store in a few large steps instead of many (the room is address space: its
    // pages are taken as the text comes). A guess either way is harmless.
    void reserve(qsizetype bytes, qsizetype lines);

    // Positions below are offsets in the text as a QString (UTF-16 code units), '\n' between
    // lines, as QPlainTextEdit and the accessibility interfaces count them.

    // The whole text, lines separated by '\n'; built on each call.
    QString toPlainText() const;
    // The text's length; the same as toPlainText().size(), without building it.
    qsizetype textLength() const noexcept { return m_utf16Size; }
    // The text from `from` to `to`, clamped to the text.
    QString textRange(qsizetype from, qsizetype to) const;
    // The caret's offset in the text; the end after every append; mouse selection and the
    // selecting keys move it.
    qsizetype caretPosition() const;
    // Where the selection started; the caret when nothing is selected.
    qsizetype anchorPosition() const;
    // Selects from `anchor` to `caret` (clamped; equal for none) and brings the caret into view.
    void setSelection(qsizetype anchor, qsizetype caret);
    // The lines of the text; a text that ends with a line break ends with an empty line.
    qsizetype lineCount() const noexcept { return static_cast<qsizetype>(m_lineStarts.size()); }

    // The selected text, '\n' between lines; empty when nothing is selected.
    QString selectedText() const;
    void selectAll();
    // Puts the selected text on the clipboard; nothing happens without a selection.
    void copy() const;
    // The menu of the right mouse button (Copy, Select All); the caller owns it.
    QMenu* createStandardContextMenu(QWidget* parent = nullptr);

    // The characters of a fixed-pitch font that fit in a row at the view's width.
    int columns() const;
    // All visual rows of the text at the view's width, and the first one in view.
    std::int64_t rowCount() const;
    std::int64_t firstVisibleRow() const noexcept { return m_topRow; }
    // The rows that fit wholly in the view (at least one).
    int visibleRows() const;
    // The box of the character at `position` in the viewport's coordinates (a narrow box at a
    // line's end); an empty rectangle when its row is not in view.
    QRectF characterRect(qsizetype position) const;
    // The position of the gap nearest to `point`, in the viewport's coordinates.
    qsizetype positionAt(QPointF point) const;
    // Scrolls the least that brings the row of `position` into view.
    void ensureVisible(qsizetype position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Offsets in m_bytes.
    struct RowSpan {
        qsizetype start;
        qsizetype end; // not counting the line break
    };

    // Text without line breaks, valid UTF-8, added to the last line.
    void AppendToLastLine(QByteArrayView piece, bool plain);
    void AppendLineBreak();
    // Any UTF-8: split at its line breaks, invalid sequences replaced.
    void AppendAnyUtf8(QByteArrayView text);
    // After an append: the caret to the end, the end into view, assistive technology told.
    void EndAppend();
    // Lines are numbered from 0; a line's text does not include its break.
    qsizetype LineEnd(qsizetype line) const noexcept;
    QByteArrayView LineBytes(qsizetype line) const;
    qsizetype LineOf(qsizetype byte) const;
    // The offsets in the line's bytes where its rows start; the first is 0.
    std::vector<qsizetype> RowStarts(qsizetype line) const;
    int CountLineRows(qsizetype line) const;
    // Counts the rows of the lines not yet counted, after counting all again if the width or
    // the font changed.
    void EnsureLayout() const;
    void UpdateFontMetrics();
    RowSpan Row(std::int64_t row) const;
    std::int64_t RowOf(qsizetype byte) const;
    // The row's text laid out in one line at (0, 0); the view draws it at RowOrigin().
    void LayOutRow(QTextLayout& layout, RowSpan span) const;
    QPointF RowOrigin(std::int64_t row) const;
    qsizetype ByteAt(QPointF point) const;
    qreal CaretX() const;
    qsizetype ByteOfUtf16(qsizetype position) const;
    qsizetype Utf16OfByte(qsizetype byte) const;
    qsizetype PreviousCharacter(qsizetype byte) const;
    qsizetype NextCharacter(qsizetype byte) const;
    void ScrollTo(std::int64_t row);
    // Scrolls the least that brings `row` into view.
    void ScrollToShow(std::int64_t row);
    void ScrollToEnd();
    void MoveCaretToEnd();
    // Moves the caret to `byte`; the selection grows with it when `select` holds, else goes.
    void MoveCaret(qsizetype byte, bool select);
    bool MoveCaretByKey(QKeyEvent* event);
    void NotifySelection() const;
    // Where the system has a selection of its own (X11's PRIMARY), it gets the selected text.
    void OfferPrimarySelection() const;
    int TextWidth() const;
    QByteArrayView Bytes() const noexcept { return {m_bytes.constData(), m_bytes.size()}; }

    // A running sum over some of the lines, kept only at the lines that add to it.
    struct LineSum {
        qsizetype line;
        std::int64_t through; // the sum over the lines up to and including this one
    };
    // The sum over the lines before `line`.
    static std::int64_t SumBefore(const std::vector<LineSum>& sums, qsizetype line);
    qsizetype Utf16Start(qsizetype line) const;
    std::int64_t RowsBefore(qsizetype line) const;
    qsizetype LineOfRow(std::int64_t row) const;

    // The text, UTF-8, and for each line its first byte and whether it holds only printable
    // ASCII (the rows of which are counted without measuring). Most lines are such, so the
    // UTF-16 offsets are kept as the bytes that the other lines' UTF-8 takes beyond them.
    TStoreArray<char> m_bytes;
    TStoreArray<qsizetype> m_lineStarts;
    std::vector<bool> m_plainLines{true};
    std::vector<LineSum> m_utf8Excess;
    qsizetype m_utf16Size = 0;
    qsizetype m_announced = 0; // the text up to here was announced to assistive technology

    // The font's metrics: the advance of each printable ASCII character when the font gives
    // them all the same one as QTextLayout places them, and 0 when it does not.
    qreal m_asciiAdvance = 0;
    int m_rowHeight = 1;
    // The layout, a cache of the text's: brought up to date by whatever reads it. The lines
    // before m_linesCounted have their rows counted; those with more than one row are in
    // m_extraRows with the rows beyond one.
    mutable qsizetype m_linesCounted = 0;
    mutable std::vector<LineSum> m_extraRows;
    mutable int m_layoutWidth = -1;
    mutable int m_layoutColumns = 1;
    std::int64_t m_topRow = 0;
    qsizetype m_caret = 0; // offsets in m_bytes
    qsizetype m_anchor = 0;
    int m_wheelRemainder = 0;
    bool m_followEnd = true; // the end stays in view when the view is resized
};

} // namespace rodozez
