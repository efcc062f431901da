#include "load_first_last_date.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "date_time_picker.h"
#include "placement.h"

namespace rodozez {
namespace {

// Both pickers start from these values every time the program runs: each is the stored Date
// and Time of its picker, applied in that order to the moment of creation, which leaves no
// trace.
constexpr TDateTime kStartValue = 37025.9426359375; // 2001-05-14 22:37:23.745
constexpr TDateTime kEndValue = 37025.9427612268;   // 2001-05-14 22:37:34.570

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->adjustSize(); // sized to its text, from its top-left corner
    return label;
}

TDateTimePicker* MakePicker(QWidget* parent, const char* name, int left, TDateTime stored) {
    auto* picker = new TDateTimePicker(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setGeometry(left, 32, 121, 21);
    picker->SetDate(stored);
    picker->SetTime(stored);
    return picker;
}

} // namespace

TLoadFirstLastDate::TLoadFirstLastDate(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("LoadFirstLastDate"));
    setWindowTitle(QStringLiteral("Enter START and END date for pharsing"));
    QFont font = QApplication::font();
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(380, 75);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Start Date"), 16, 16);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("by"), 144, 40);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("End Date"), 160, 16);

    Button1 = new QPushButton(QStringLiteral("Continue >>"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(288, 32, 75, 25);
    // Neither Enter nor Esc may press it from elsewhere in the dialog.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TLoadFirstLastDate::Button1Click);

    DateTimePicker1 = MakePicker(this, "DateTimePicker1", 16, kStartValue);
    DateTimePicker2 = MakePicker(this, "DateTimePicker2", 160, kEndValue);

    setTabOrder(Button1, DateTimePicker1);
    setTabOrder(DateTimePicker1, DateTimePicker2);
}

void TLoadFirstLastDate::Button1Click() {
    done(mrContinue);
}

void TLoadFirstLastDate::reject() {
    done(mrClosed);
}

void TLoadFirstLastDate::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button only where the button has the focus; in a picker it does
        // nothing at all.
        if (modifiers == Qt::NoModifier && focusWidget() == Button1)
            Button1->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        // There is no cancel button: Esc leaves the dialog open.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TLoadFirstLastDate::showEvent(QShowEvent* event) {
    // QDialog's own placement would centre the dialog on its parent at every showing; it is
    // centred on the screen once, and later opens wherever it was left.
    if (!m_shownBefore) {
        m_shownBefore = true;
        const QWidget* active = QApplication::activeWindow();
        const QScreen* monitor = active ? active->screen() : screen();
        move(CentredPosition(monitor->geometry(), frameGeometry().size()));
        Button1->setFocus();
    } else {
        move(m_lastPosition);
        if (m_lastFocus)
            m_lastFocus->setFocus();
    }
    QWidget::showEvent(event);
}

void TLoadFirstLastDate::hideEvent(QHideEvent* event) {
    m_lastPosition = pos();
    m_lastFocus = focusWidget();
    QDialog::hideEvent(event);
}

} // namespace rodozez
