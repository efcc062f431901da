// The date range dialog driven as a user drives it: its layout, how it closes and what each
// way of closing returns, and the values its pickers hold.
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <utility>

#include "date_time_picker.h"
#include "load_first_last_date.h"
#include "modal.h"
#include "placement.h"
#include "regional_settings.h"
#include "system_regional_settings.h"

namespace rodozez {

using test::WhenModalShows;

namespace {

// A click on the drop-down button at the picker's right edge.
void OpenCalendar(QWidget* picker) {
    // Six pixels in from the right edge, at half height, lands on the drop-down button.
    QTest::mouseClick(picker, Qt::LeftButton, {},
                      QPoint(picker->width() - 6, picker->height() / 2));
}

} // namespace

// QTest runs each private slot between init and cleanup, so every test gets a fresh owner window
// and dialog, and cleanup fails a test whose WhenModalShows answers were never used.
class DateRangeDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheTableLayout();
    void tabGoesButtonStartEnd();
    void startsAtTheStoredValues();
    void continueReturnsOne_data();
    void continueReturnsOne();
    void closeBoxReturnsTwoAndKeepsEdits();
    void enterInAPickerAndEscLeaveItOpen();
    void editingTheDateKeepsTheTimeOfDay();
    void typesDigitsIntoEveryField_data();
    void typesDigitsIntoEveryField();
    void typesADateWithItsSeparators_data();
    void typesADateWithItsSeparators();
    void keysOpenTheCalendar_data();
    void keysOpenTheCalendar();
    void calendarWithoutAPickChangesNothing();
    void calendarPickKeepsTheTimeOfDay();
    void reopensWhereItWasLeftWithItsFocus();
    void anAnswerNeverGivenFailsTheTest();

private:
    // The owner is the dialog's Qt parent, so resetting it deletes the dialog as well.
    std::unique_ptr<QWidget> m_owner;
    // This pointer is not owned; it is valid only while `m_owner` lives and is cleared in cleanup.
    TLoadFirstLastDate* m_dialog = nullptr;
};

// Setting the default locale before any dialog is built makes the pickers' date text predictable.
void DateRangeDialogTest::initTestCase() {
    // The pickers show the locale's short date; the tests type into a known one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void DateRangeDialogTest::init() {
    // As at start-up: a main window, then the dialog it owns, created hidden.
    m_owner = std::make_unique<QWidget>();
    m_owner->resize(300, 200);
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    // The dialog is parented to the already shown owner, as the main window would own it.
    m_dialog = new TLoadFirstLastDate(m_owner.get());
    QVERIFY(m_dialog->isHidden());
}

void DateRangeDialogTest::cleanup() {
    // EndModalAnswers returns a line for each expected answer whose window never showed, and stops
    // any still waiting; an empty string means every answer was given.
    const QString unanswered = test::EndModalAnswers();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
    // The check must run before the reset, since the reset deletes the dialog the answers were
    // waiting for.
    m_owner.reset();
    m_dialog = nullptr;
}

void DateRangeDialogTest::showsTheTableLayout() {
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Enter START and END date for pharsing"));
    // Equal minimum and maximum sizes fix the dialog at 380 by 75.
    QCOMPARE(m_dialog->size(), QSize(380, 75));
    QCOMPARE(m_dialog->minimumSize(), QSize(380, 75));
    QCOMPARE(m_dialog->maximumSize(), QSize(380, 75));
    const Qt::WindowFlags flags = m_dialog->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    struct Place {
        const char* name;
        QPoint topLeft;
        QString text;
    };
    for (const Place& p :
         {Place{"Label1", {16, 16}, "Start Date"}, Place{"Label2", {144, 40}, "by"},
          Place{"Label3", {160, 16}, "End Date"}}) {
        auto* label = m_dialog->findChild<QLabel*>(p.name);
        QVERIFY2(label, p.name);
        QCOMPARE(label->pos(), p.topLeft);
        QCOMPARE(label->text(), p.text);
    }
    auto* button = m_dialog->findChild<QPushButton*>("Button1");
    QVERIFY(button);
    QCOMPARE(button->geometry(), QRect(288, 32, 75, 25));
    QCOMPARE(button->text(), QStringLiteral("Continue >>"));
    // With autoDefault off and no default button, Enter in a picker cannot press Continue;
    // enterInAPickerAndEscLeaveItOpen relies on this.
    QVERIFY(!button->autoDefault());
    QVERIFY(!button->isDefault());
    auto* start = m_dialog->findChild<TDateTimePicker*>("DateTimePicker1");
    auto* end = m_dialog->findChild<TDateTimePicker*>("DateTimePicker2");
    QVERIFY(start && end);
    QCOMPARE(start->geometry(), QRect(16, 32, 121, 21));
    QCOMPARE(end->geometry(), QRect(160, 32, 121, 21));
    for (TDateTimePicker* picker : {start, end}) {
        QVERIFY(picker->calendarPopup());
        QCOMPARE(picker->displayedSections(), QDateTimeEdit::MonthSection |
                                                  QDateTimeEdit::DaySection |
                                                  QDateTimeEdit::YearSection);
        // Both pickers start on day 37025, which under en_US shows as 5/14/2001.
        QCOMPARE(picker->text(), QStringLiteral("5/14/2001"));
    }
}

void DateRangeDialogTest::tabGoesButtonStartEnd() {
    m_dialog->show();
    // QTRY_COMPARE retries until focus has arrived, since showing the window hands out focus
    // through the event loop.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_dialog->Button1));
    // Tab cycles start picker, end picker, button and back to start; the Backtab that follows goes
    // from start back to the button.
    const QWidget* want[] = {m_dialog->DateTimePicker1, m_dialog->DateTimePicker2,
                             m_dialog->Button1, m_dialog->DateTimePicker1};
    for (const QWidget* next : want) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_dialog->Button1));
}

void DateRangeDialogTest::startsAtTheStoredValues() {
    // DateTime is a day number with the time of day as its fraction; both pickers share day 37025
    // and differ only in the fraction.
    QCOMPARE_EQ(m_dialog->DateTimePicker1->DateTime(), 37025.9426359375);
    QCOMPARE_EQ(m_dialog->DateTimePicker2->DateTime(), 37025.9427612268);
}

void DateRangeDialogTest::continueReturnsOne_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("click") << 0;
    QTest::newRow("Enter on the button") << 1;
    QTest::newRow("keypad Enter on the button") << 2;
    QTest::newRow("Space on the button") << 3;
}

void DateRangeDialogTest::continueReturnsOne() {
    QFETCH(int, way);
    // The lambda runs once the dialog has been shown by exec and acts through keys or the mouse as
    // a user would; it returns without acting if the shown window has no Button1.
    WhenModalShows([way](QWidget* modal) {
        auto* button = modal->findChild<QPushButton*>("Button1");
        if (!button)
            return;
        switch (way) {
        case 0:
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(button, Qt::Key_Return);
            break;
        case 2:
            QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        default:
            QTest::keyClick(button, Qt::Key_Space);
        }
    });
    // exec blocks until the lambda has closed the dialog, then returns mrContinue and leaves it
    // hidden.
    QCOMPARE(m_dialog->exec(), TLoadFirstLastDate::mrContinue);
    QVERIFY(m_dialog->isHidden());
}

void DateRangeDialogTest::closeBoxReturnsTwoAndKeepsEdits() {
    WhenModalShows([](QWidget* modal) {
        auto* start = modal->findChild<TDateTimePicker*>("DateTimePicker1");
        start->setFocus();
        start->setCurrentSection(QDateTimeEdit::YearSection);
        // Down on the year goes from 2001 to 2000; from 2000-05-14 to 2001-05-14 is 365 days,
        // because the leap day in February 2000 comes before May.
        QTest::keyClick(start, Qt::Key_Down);
        modal->close(); // the title bar's close box, Alt+F4 or the window menu's Close
    });
    QCOMPARE(m_dialog->exec(), TLoadFirstLastDate::mrClosed);
    // Abandoned, but not forgotten: the next showing has it.
    QCOMPARE_EQ(m_dialog->DateTimePicker1->DateTime(), 37025.9426359375 - 365);
    QCOMPARE(m_dialog->DateTimePicker1->text(), QStringLiteral("5/14/2000"));
    // A second showing closed at once must still hold the edited start value.
    WhenModalShows([](QWidget* modal) { modal->close(); });
    QCOMPARE(m_dialog->exec(), TLoadFirstLastDate::mrClosed);
    QCOMPARE_EQ(m_dialog->DateTimePicker1->DateTime(), 37025.9426359375 - 365);
}

void DateRangeDialogTest::enterInAPickerAndEscLeaveItOpen() {
    bool openAfterEnter = false;
    bool openAfterEsc = false;
    bool openAfterEscOnButton = false;
    bool openAfterShiftEnterOnButton = false;
    // The flags are captured by reference because the lambda runs inside exec; they are checked
    // only after exec returns.
    WhenModalShows([&](QWidget* modal) {
        auto* picker = modal->findChild<TDateTimePicker*>("DateTimePicker2");
        auto* button = modal->findChild<QPushButton*>("Button1");
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Return);
        openAfterEnter = modal->isVisible();
        QTest::keyClick(picker, Qt::Key_Escape);
        openAfterEsc = modal->isVisible();
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Escape);
        openAfterEscOnButton = modal->isVisible();
        QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
        openAfterShiftEnterOnButton = modal->isVisible();
        modal->close();
    });
    QCOMPARE(m_dialog->exec(), TLoadFirstLastDate::mrClosed);
    QVERIFY(openAfterEnter);
    QVERIFY(openAfterEsc);
    QVERIFY(openAfterEscOnButton);
    QVERIFY(openAfterShiftEnterOnButton);
    // Enter and Escape in the end picker also leave its value as it was.
    QCOMPARE_EQ(m_dialog->DateTimePicker2->DateTime(), 37025.9427612268);
}

void DateRangeDialogTest::editingTheDateKeepsTheTimeOfDay() {
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    TDateTimePicker* start = m_dialog->DateTimePicker1;
    start->setFocus();
    // An arrow key on the month: 2001-06-14, still 22:37:23.745.
    start->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(start, Qt::Key_Up);
    QCOMPARE(start->text(), QStringLiteral("6/14/2001"));
    // May has 31 days, so one month up is 37025 + 31 = 37056, with the same fraction.
    QCOMPARE_EQ(start->DateTime(), 37056.9426359375);
    // A digit typed over the day: 2001-06-01.
    start->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(start, QStringLiteral("1"));
    QCOMPARE(start->text(), QStringLiteral("6/1/2001"));
    // Typing 1 over day 14 moves back 13 days: 37056 - 13 = 37043.
    QCOMPARE_EQ(start->DateTime(), 37043.9426359375);

    TDateTimePicker* end = m_dialog->DateTimePicker2;
    end->setFocus();
    end->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(end, Qt::Key_Down);
    // Down on the day goes one day back, to 37024.
    QCOMPARE_EQ(end->DateTime(), 37024.9427612268);
    // Back across day 0, where the time of day is carried as a negative fraction.
    end->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(end, QStringLiteral("1899"));
    QCOMPARE(end->text(), QStringLiteral("5/13/1899"));
    // A date before day 0 keeps its time of day as a negative fraction: day -231 at the same time
    // is -231.9427612268, not -230.0572387732.
    QCOMPARE_EQ(end->DateTime(), -231.0 - (37025.9427612268 - 37025.0));
}

void DateRangeDialogTest::typesDigitsIntoEveryField_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("picture"); // in place of the locale's, when not empty
    // The regional record each user's report is written under, read from their locale.
    QTest::newRow("C") << QLocale::c() << "5/14/2001"
                       << "1/7/2022" << QString();
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "5/14/2001"
                           << "1/7/2022" << QString();
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "14.05.2001"
                           << "07.01.2022" << QString();
    QTest::newRow("month by name") << QLocale(QLocale::English, QLocale::Ireland) << "14-May-2001"
                                   << "07-Jan-2022"
                                   << "dd-mmm-yy";
}

void DateRangeDialogTest::typesDigitsIntoEveryField() {
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, picture);
    // Regional settings are read from the row's locale, the picture is optionally replaced, and
    // the result is in force while `settings` lives.
    RegionalSettings read = ReadRegionalSettings(QtRegionalSource(locale));
    if (!picture.isEmpty())
        read.DatePicture = picture.toStdString();
    ScopedRegionalSettings settings(read);
    // The default locale is captured before the switch and restored right after construction, so
    // only the regional settings can explain the expected text.
    const QLocale previous;
    QLocale::setDefault(locale); // Qt's own idea of the short date must play no part
    TLoadFirstLastDate dialog(m_owner.get());
    QLocale::setDefault(previous);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TDateTimePicker* start = dialog.DateTimePicker1;
    QCOMPARE(start->text(), shown);
    // 2022-01-07, typed field by field as digits.
    start->setFocus();
    // Fields are given as month, day, year whatever order the locale shows them in, because each
    // one is selected by section.
    const std::pair<QDateTimeEdit::Section, QString> fields[] = {
        {QDateTimeEdit::MonthSection, QStringLiteral("01")},
        {QDateTimeEdit::DaySection, QStringLiteral("07")},
        {QDateTimeEdit::YearSection, QStringLiteral("2022")}};
    for (const auto& [section, digits] : fields) {
        start->setSelectedSection(section);
        QTest::keyClicks(start, digits);
    }
    // The expected value is the new date's day number plus the unchanged time-of-day fraction.
    QCOMPARE_EQ(start->DateTime(), DayNumberOf(QDate(2022, 1, 7)) + (37025.9426359375 - 37025.0));
    QTest::keyClick(start, Qt::Key_Tab); // written in the picture once the picker is left
    // After Tab the text follows the picture, for example "1/7/2022" for en_US and "07.01.2022"
    // for de_DE.
    QCOMPARE(start->text(), typed);
}

void DateRangeDialogTest::typesADateWithItsSeparators_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("tabs"); // from the button: 1 to the start picker, 2 to the end one
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    // A field that its digits complete ends there; the separator after it ends nothing more.
    QTest::newRow("C start, month and day complete")
        << c << 1 << "11/24/2016" << QDate(2016, 11, 24);
    QTest::newRow("C start, month complete") << c << 1 << "5/3/2001" << QDate(2001, 5, 3);
    QTest::newRow("C start, month open") << c << 1 << "1/5/2026" << QDate(2026, 1, 5);
    QTest::newRow("C end, leading zeros") << c << 2 << "03/05/2026" << QDate(2026, 3, 5);
    QTest::newRow("C end, two-digit month") << c << 2 << "12/5/2026" << QDate(2026, 12, 5);
    QTest::newRow("C end, separator after the year") << c << 2 << "3/5/2026/" << QDate(2026, 3, 5);
    QTest::newRow("de_DE start, short") << de << 1 << "5.3.2026" << QDate(2026, 3, 5);
    QTest::newRow("de_DE start, leading zeros") << de << 1 << "05.03.2026" << QDate(2026, 3, 5);
    QTest::newRow("de_DE end, day open") << de << 2 << "1.12.2026" << QDate(2026, 12, 1);
}

void DateRangeDialogTest::typesADateWithItsSeparators() {
    QFETCH(QLocale, locale);
    QFETCH(int, tabs);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    ScopedRegionalSettings settings(ReadRegionalSettings(QtRegionalSource(locale)));
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    // One Tab from the button reaches the start picker and two reach the end picker, so `tabs`
    // chooses which picker is typed into.
    TDateTimePicker* typedInto = tabs == 1 ? m_dialog->DateTimePicker1 : m_dialog->DateTimePicker2;
    TDateTimePicker* other = tabs == 1 ? m_dialog->DateTimePicker2 : m_dialog->DateTimePicker1;
    const TDateTime otherBefore = other->DateTime();
    // Both pickers start on day 37025, so subtracting it leaves only the time of day.
    const TDateTime timeOfDay = typedInto->DateTime() - 37025.0;
    // As a person reaches the picker: Tab from the button selects its first field.
    m_dialog->Button1->setFocus();
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(typedInto));
    QTest::keyClicks(typedInto, typed);
    // Focus must stay in the picker even after a trailing separator, as in "3/5/2026/".
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(typedInto));
    QCOMPARE(DateOfDayNumber(DayPart(typedInto->DateTime())), date);
    QCOMPARE_EQ(typedInto->DateTime(), DayNumberOf(date) + timeOfDay);
    // Typing into one picker must not change the other.
    QCOMPARE_EQ(other->DateTime(), otherBefore);
}

void DateRangeDialogTest::keysOpenTheCalendar_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

void DateRangeDialogTest::keysOpenTheCalendar() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    TDateTimePicker* end = m_dialog->DateTimePicker2;
    end->setFocus();
    QCalendarWidget* calendar = end->calendarWidget();
    QVERIFY(calendar);
    // The key and modifiers travel through the data table as ints and are cast back here.
    QTest::keyClick(end, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(calendar->isVisible());
    // The calendar opens on the picker's own date.
    QCOMPARE(calendar->selectedDate(), QDate(2001, 5, 14));
    // Escape on the calendar's day table closes it without a pick.
    QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE_EQ(end->DateTime(), 37025.9427612268);
    QCOMPARE(end->text(), QStringLiteral("5/14/2001"));
}

void DateRangeDialogTest::calendarWithoutAPickChangesNothing() {
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    TDateTimePicker* start = m_dialog->DateTimePicker1;
    start->setFocus();
    QCalendarWidget* calendar = start->calendarWidget();
    QVERIFY(calendar);
    // A second round checks that a calendar already opened and dismissed once behaves the same
    // way.
    for (int round = 0; round < 2; ++round) {
        OpenCalendar(start);
        QTRY_VERIFY(calendar->isVisible());
        // Paging to another month is not a pick.
        QTest::mouseClick(calendar->findChild<QToolButton*>("qt_calendar_nextmonth"),
                          Qt::LeftButton);
        // The calendar opened on May, so one page forward shows June, month 6.
        QCOMPARE(calendar->monthShown(), 6);
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE_EQ(start->DateTime(), 37025.9426359375);
        QCOMPARE(start->text(), QStringLiteral("5/14/2001"));
    }
}

void DateRangeDialogTest::calendarPickKeepsTheTimeOfDay() {
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    TDateTimePicker* end = m_dialog->DateTimePicker2;
    end->setFocus();
    QCalendarWidget* calendar = end->calendarWidget();
    OpenCalendar(end);
    QTRY_VERIFY(calendar->isVisible());
    auto* days = calendar->findChild<QTableView*>();
    // Right moves one day and Down moves one week, and Return picks the highlighted day.
    QTest::keyClick(days, Qt::Key_Right); // 2001-05-15
    QTest::keyClick(days, Qt::Key_Down);  // 2001-05-22
    QTest::keyClick(days, Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(end->text(), QStringLiteral("5/22/2001"));
    // The picked day is 37025 + 8 = 37033, keeping the end picker's fraction.
    QCOMPARE_EQ(end->DateTime(), 37033.9427612268);
}

void DateRangeDialogTest::reopensWhereItWasLeftWithItsFocus() {
    QPoint firstPlace;
    QPoint movedTo;
    QWidget* firstFocus = nullptr;
    WhenModalShows([&](QWidget* modal) {
        firstPlace = modal->pos();
        firstFocus = modal->focusWidget();
        // The dialog is moved by an arbitrary offset so that the second showing can be checked for
        // keeping it.
        movedTo = firstPlace + QPoint(-57, 33);
        modal->move(movedTo);
        // Tab twice: from the button to the end picker.
        QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
        QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
        modal->close();
    });
    QCOMPARE(m_dialog->exec(), TLoadFirstLastDate::mrClosed);
    // The first showing is centred on the owner's screen, using the dialog's frame size.
    QCOMPARE(firstPlace,
             CentredPosition(m_owner->screen()->geometry(), m_dialog->frameGeometry().size()));
    QCOMPARE(firstFocus, static_cast<QWidget*>(m_dialog->Button1));

    QPoint secondPlace;
    QWidget* secondFocus = nullptr;
    WhenModalShows([&](QWidget* modal) {
        secondPlace = modal->pos();
        secondFocus = modal->focusWidget();
        QTest::mouseClick(modal->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    QCOMPARE(m_dialog->exec(), TLoadFirstLastDate::mrContinue);
    // The second showing keeps the moved position and the focus it was left with, the end picker.
    QCOMPARE(secondPlace, movedTo);
    QCOMPARE(secondFocus, static_cast<QWidget*>(m_dialog->DateTimePicker2));
}

void DateRangeDialogTest::anAnswerNeverGivenFailsTheTest() {
    // The helpers themselves: an answer counted on whose window never shows is reported, one
    // that may be left out is not, and neither polls on into the next test.
    bool acted = false;
    // This answer waits for a QPushButton window, which never shows, so it is reported; the
    // MayShow answer for QLabel is not.
    WhenModalShows<QPushButton>([&](QPushButton*) { acted = true; });
    WhenModalShows<QLabel>([&](QLabel*) { acted = true; }, test::Expect::MayShow);
    QCOMPARE(test::EndModalAnswers(), QStringLiteral("no QPushButton showed to be answered\n"));
    // The first call has already stopped every answer, so a second call reports nothing.
    QCOMPARE(test::EndModalAnswers(), QString());
    WhenModalShows([&](QWidget*) { acted = true; }, test::Expect::MayShow);
    QCOMPARE(test::EndModalAnswers(), QString());
    WhenModalShows([](QWidget* modal) { modal->close(); });
    QCOMPARE(m_dialog->exec(), TLoadFirstLastDate::mrClosed);
    // The 50 ms pause gives any answer that was not stopped time to act on the shown dialog.
    QTest::qWait(50); // the stopped answers would have met the dialog by now
    QVERIFY(!acted);
}

} // namespace rodozez

// QTEST_MAIN creates the application and runs the slots; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(rodozez::DateRangeDialogTest)
#include "date_range_dialog_test.moc"
