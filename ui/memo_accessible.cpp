// What assistive technology reads of the report view: its text, caret and selection.
#include <QAccessibleWidget>

#include "memo.h"
#include "memo_detail.h"

namespace rodozez::memo_detail {
namespace {

// Answers each query from the memo's public positions, which count UTF-16 units as this interface
// does. ClampToInt keeps offsets beyond int's range at its maximum.
class TMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TMemoAccessible(TMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

    // Gives out the text interface only when it is asked for; every other interface comes from
    // QAccessibleWidget.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        // Starts from the widget's own state and adds read-only, multi-line, selectable and
        // focusable.
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }
    QString text(QAccessible::Text type) const override {
        // The Value is the whole text, built anew by toPlainText on each call; the other kinds
        // come from the widget.
        return type == QAccessible::Value ? Memo()->toPlainText() : QAccessibleWidget::text(type);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // Only index 0 exists. Start and end are the anchor and caret in order, so a selection
        // made backwards still gives start <= end; both stay 0 when nothing is selected.
        if (selectionIndex != 0 || selectionCount() == 0)
            return;
        const qsizetype anchor = Memo()->anchorPosition();
        const qsizetype caret = Memo()->caretPosition();
        *startOffset = ClampToInt(std::min(anchor, caret));
        *endOffset = ClampToInt(std::max(anchor, caret));
    }
    int selectionCount() const override {
        // One selection when the anchor and caret differ, none when they meet.
        return Memo()->anchorPosition() != Memo()->caretPosition() ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override {
        // A new selection replaces the current one, and the caret lands at endOffset.
        Memo()->setSelection(startOffset, endOffset); // one selection at most
    }
    void removeSelection(int selectionIndex) override {
        // The anchor moves onto the caret, so the caret stays where it was.
        if (selectionIndex == 0)
            Memo()->setSelection(Memo()->caretPosition(), Memo()->caretPosition());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            Memo()->setSelection(startOffset, endOffset);
    }
    int cursorPosition() const override { return ClampToInt(Memo()->caretPosition()); }
    // Equal anchor and caret, so setting the caret also clears any selection.
    void setCursorPosition(int position) override { Memo()->setSelection(position, position); }
    QString text(int startOffset, int endOffset) const override {
        return Memo()->textRange(startOffset, endOffset);
    }
    int characterCount() const override { return ClampToInt(Memo()->textLength()); }
    QRect characterRect(int offset) const override {
        // The box is in viewport coordinates and in fractions of a pixel; the aligned rect covers
        // it in whole pixels before it is moved to global coordinates. An empty box (its row is
        // out of view) gives an empty QRect.
        const QRectF box = Memo()->characterRect(offset);
        if (box.isEmpty())
            return {};
        const QRect local = box.toAlignedRect();
        return {Memo()->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = Memo()->viewport()->mapFromGlobal(point);
        // A point outside the viewport has no character, so the answer is -1.
        if (!Memo()->viewport()->rect().contains(local))
            return -1;
        return ClampToInt(Memo()->positionAt(local));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The end is brought into view first and the start last, so the start stays shown when the
        // range is taller than the view.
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
    // widget() is the TMemo given to the constructor, so the static_cast holds.
    TMemo* Memo() const { return static_cast<TMemo*>(widget()); }
};

} // namespace

// The key is not read; qobject_cast decides, and any object that is not a TMemo gets nullptr.
QAccessibleInterface* MemoAccessibleFactory(const QString&, QObject* object) {
    if (auto* memo = qobject_cast<TMemo*>(object))
        return new TMemoAccessible(memo);
    return nullptr;
}

} // namespace rodozez::memo_detail
