#pragma once
// The report log's view: a read-only, word-wrapping text box that keeps its text as one string
// with the starts of its lines, and lays out and paints only the rows in view. A run appends
// tens of thousands of lines at once; a text document would build a block for each of them.

#include <QAbstractScrollArea>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class QMenu;

namespace rodozez {

// The rows of one line (without its line break) wrapped at `columns` characters, as the offsets
// where each row starts; the first is 0 and there is at least one row, even for an empty line.
// A row ends after its last blank that fits (a blank may hang past the edge), or else at the
// column limit. `columns` is at least 1.
std::vector<qsizetype> WrapRows(QStringView line, int columns);
// The number of rows WrapRows gives, without keeping them.
int CountRows(QStringView line, int columns);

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
    // The same for UTF-8 text, decoded straight into the memo's own text (a run's report is
    // megabytes); an invalid sequence shows as the replacement character.
    void appendUtf8(QByteArrayView text);
    // Adds one line, decoded from UTF-8, and a line break at the very end, and nothing more:
    // a run's tens of thousands of lines are laid out, and the end brought into view, once, by
    // the endAppend() that must follow them before control returns to the event loop.
    void appendUtf8Line(QByteArrayView line);
    void endAppend();
    // The whole text, lines separated by '\n'.
    const QString& toPlainText() const noexcept { return m_text; }
    // The caret's offset in the text; the end after every append (after endAppend() for lines
    // added by appendUtf8Line); mouse selection moves it.
    qsizetype caretPosition() const noexcept { return m_caret; }
    // The lines of the text; a text that ends with a line break ends with an empty line.
    qsizetype lineCount() const;

    // The selected text, '\n' between lines; empty when nothing is selected.
    QString selectedText() const;
    void selectAll();
    // Puts the selected text on the clipboard; nothing happens without a selection.
    void copy() const;
    // The menu of the right mouse button (Copy, Select All); the caller owns it.
    QMenu* createStandardContextMenu(QWidget* parent = nullptr);

    // The characters that fit in a row at the view's width.
    int columns() const;
    // All visual rows of the text at the view's width, and the first one in view.
    std::int64_t rowCount() const;
    std::int64_t firstVisibleRow() const noexcept { return m_topRow; }
    // The rows that fit wholly in the view (at least one).
    int visibleRows() const;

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

private:
    struct RowSpan {
        qsizetype start; // offset in the text
        qsizetype end;   // not counting the line break
    };

    void AppendDecoded(QByteArrayView text);
    qsizetype LineEnd(qsizetype line) const noexcept;
    QStringView LineText(qsizetype line) const;
    // Adds the line breaks' positions and the row counts of the text added since the last
    // call: the last line known may have grown, and new lines follow it.
    void IndexNewText() const;
    // Indexes new text, and lays the whole text out again if the width or font changed.
    void EnsureLayout() const;
    void RelayOut() const;
    RowSpan Row(std::int64_t row) const;
    qsizetype PositionAt(QPoint point) const;
    void ScrollTo(std::int64_t row);
    void ScrollToEnd();
    void MoveCaretToEnd();

    int CharWidth() const;
    int RowHeight() const;

    QString m_text;
    // The layout, a cache of the text's: brought up to date by whatever reads it.
    mutable qsizetype m_indexedTo = 0; // the text before this offset is in m_lineStarts
    mutable std::vector<qsizetype> m_lineStarts{0};
    // m_rowsBefore[i] is the number of rows above line i; one more entry holds the total.
    mutable std::vector<std::int64_t> m_rowsBefore{0, 1};
    mutable int m_layoutColumns = 1;
    std::int64_t m_topRow = 0;
    qsizetype m_caret = 0;
    qsizetype m_anchor = 0;
    int m_wheelRemainder = 0;
    bool m_followEnd = true; // the end stays in view when the view is resized
};

} // namespace rodozez
