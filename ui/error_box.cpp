#include "error_box.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "errors.h"

namespace rodozez {
namespace {

// The widest the message is, as in Qt's own message boxes, unless it is very long; and about
// what the icon and the margins take beside it.
constexpr int kTextWidth = 480;
constexpr int kBeside = 100;

// The height of `text` laid out in `width` pixels, broken between words where it can be and
// anywhere where it cannot.
int WrappedHeight(const QString& text, const QFont& font, int width) {
    qreal height = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
    }
    return static_cast<int>(std::ceil(height));
}

// Sizes the message's view once the box is polished, with the font it will be drawn in and
// the screen it shows on, before the box works out its own size.
class ViewSizer : public QObject {
public:
    ViewSizer(QPlainTextEdit* view, QObject* parent) : QObject(parent), m_view(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            Size(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    void Size(const QWidget& box) {
        const QString text = m_view->toPlainText();
        const QFontMetrics metrics(m_view->font());
        int natural = 0;
        for (const QString& line : text.split(u'\n'))
            natural = std::max(natural, metrics.horizontalAdvance(line));
        // As narrow as Qt's own boxes; wider, up to most of the screen, for a message that
        // would be taller than two thirds of it; a scroll bar beyond that.
        const QRect screen = box.screen()->availableGeometry();
        const int tallest = screen.height() * 2 / 3;
        const int narrow = std::min(kTextWidth, screen.width() / 2);
        const int wide = std::max(narrow, screen.width() * 3 / 4 - kBeside);
        int width = std::clamp(natural + 2, 1, narrow);
        int height = WrappedHeight(text, m_view->font(), width);
        if (height > tallest && width < natural + 2) {
            width = std::min(natural + 2, wide);
            height = WrappedHeight(text, m_view->font(), width);
        }
        // The bar is set one way or the other: left to itself it shows for a moment while the
        // view is laid out, and the narrower text then takes one more row than measured.
        const bool scrolls = height > tallest;
        m_view->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
        const int scrollBar = scrolls ? m_view->verticalScrollBar()->sizeHint().width() : 0;
        m_view->setFixedSize(width + scrollBar, std::min(height, tallest));
    }

    QPlainTextEdit* m_view;
};

// QMessageBox's label breaks lines between words only, so a message holding one long word
// (a field of thousands of digits) ran past the widest box and lost its end. The message is
// shown instead in a read-only text view of bounded width that breaks anywhere when it must,
// and scrolls when even that is taller than two thirds of the screen. The label keeps the text, so
// the box's text() is the message still.
void WrapAnywhere(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int index = grid && label ? grid->indexOf(label) : -1;
    if (index < 0)
        return; // not the box this was written for: its own label it is
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);

    auto* view = new QPlainTextEdit(label->text(), &box);
    view->setObjectName(QStringLiteral("ErrorText"));
    view->setReadOnly(true);
    view->setFocusPolicy(Qt::ClickFocus); // Enter and Space stay with the OK button
    view->setFrameShape(QFrame::NoFrame);
    view->document()->setDocumentMargin(0);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setBackgroundRole(QPalette::Window);
    view->viewport()->setBackgroundRole(QPalette::Window);
    view->setForegroundRole(QPalette::WindowText);
    box.installEventFilter(new ViewSizer(view, &box));

    label->hide();
    grid->addWidget(view, row, column, rowSpan, columnSpan);
}

} // namespace

void ShowErrorBox(QWidget* parent, const QString& caption, std::string_view message) {
    const std::string text = WithFullStop(message);
    QMessageBox box(QMessageBox::Critical, caption,
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    // A message may quote text from the log file; it must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    WrapAnywhere(box);
    box.exec();
}

} // namespace rodozez
