#pragma once
// The date range dialog: asks for the start and end of the range a run counts. Created once,
// hidden, at start-up and shown modally by each Open command; the pickers keep their values
// from one showing to the next however the dialog was closed.

#include <QDialog>
#include <QPoint>
#include <QPointer>

class QLabel;
class QPushButton;

namespace rodozez {

class TDateTimePicker;

class TLoadFirstLastDate : public QDialog {
    Q_OBJECT

public:
    // What exec() returns: closed by "Continue >>", or closed in any other way.
    static constexpr int mrContinue = 1;
    static constexpr int mrClosed = 2;

    explicit TLoadFirstLastDate(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;
    TDateTimePicker* DateTimePicker1;
    TDateTimePicker* DateTimePicker2;

    // The close box, Alt+F4, the window menu's Close and the program ending all come here.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Button1Click();

    bool m_shownBefore = false;
    QPoint m_lastPosition;
    QPointer<QWidget> m_lastFocus;
};

} // namespace rodozez
