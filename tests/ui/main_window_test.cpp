// The main window driven as a user drives it: Log > Open, the file dialog, the date range
// dialog, the report in the memo and the error box.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "date_time_picker.h"
#include "error_box.h"
#include "errors.h"
#include "load_first_last_date.h"
#include "log_summation.h"
#include "main_window.h"
#include "modal.h"
#include "placement.h"
#include "regional_settings.h"

namespace rodozez {

using test::TypeFileName;
using test::WhenModalShows;

namespace {

// The exact text the memo holds once the window is built; tests compare whole memo contents
// against it plus what a run appended, so the greeting and this constant must change together.
const QString kGreeting = QStringLiteral(
    "Rodozez. Ver 1.0\nIm ready to pharse. Open MRTG log file by menu LOG\\OPEN ...\n\n");
// Eighty-three '=' characters, the rule the report draws above and below its totals.
const QString kSeparator(83, u'=');

// What a run was handed.
struct RunCall {
    // The path as the run received it; firstOpenPassesTheStoredRangeAndThePath compares it with
    // the UTF-8 bytes of the chosen name.
    std::string path;
    // The range bounds as handed to the run function, compared exactly later.
    TDateTime startDate;
    TDateTime endDate;
};

// What one Open command met on its way.
struct Encounter {
    // Set as soon as the file dialog shows, whether it is then answered or cancelled.
    bool fileDialog = false;
    // Set only when a name was given, so it stays false after a cancelled file dialog.
    bool dateDialog = false;
    // Left empty when no error box showed; tests compare errorText with an empty QString to prove
    // there was none.
    QString errorTitle;
    QString errorText;
    // NoIcon and AutoText stay in place when no box was read.
    QMessageBox::Icon errorIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons errorButtons;
    Qt::TextFormat errorFormat = Qt::AutoText;
    QString memoAtError; // the report as it stood when the error box showed
};

// Counts the events of one type that a widget gets.
class EventCounter : public QObject {
public:
    // Installs itself as the event filter of `watched`, so counting starts at construction and
    // covers only events delivered after that.
    EventCounter(QObject* watched, QEvent::Type type) : m_type(type) {
        watched->installEventFilter(this);
    }
    // Only counts: returning false lets every event, counted or not, go on to the watched object
    // as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++count;
        return false;
    }
    // Public so a test can read the tally directly once the run is over.
    int count = 0;

private:
    QEvent::Type m_type;
};

// Calls `then` once `ready` holds, polled every 10 ms, or after about 5 s in any case.
void PollUntil(std::function<bool()> ready, std::function<void()> then, int triesLeft = 500) {
    // Each try is a fresh single-shot timer, so `ready` is only checked while an event loop turns,
    // such as the one a modal dialog or a run keeps going. With 500 tries 10 ms apart, `then` runs
    // exactly once, at the latest after about 5 s even if `ready` never holds.
    QTimer::singleShot(10, [ready = std::move(ready), then = std::move(then), triesLeft]() mutable {
        // Reaching zero tries also calls `then`, so a release step inside it runs even when the
        // awaited state never came.
        if (ready() || triesLeft == 0)
            then();
        else
            PollUntil(std::move(ready), std::move(then), triesLeft - 1);
    });
}

} // namespace

// Each private slot is one Qt Test case; init builds a fresh window before it and cleanup checks
// that every armed modal answer was used before the window goes.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithTheGreeting();
    void openRunsTheReportIntoTheMemo();
    void cancellingEitherDialogAppendsNothing();
    void missingFileShowsTheErrorBox_data();
    void missingFileShowsTheErrorBox();
    void errorKeepsTheLinesAndShowsPlainText();
    void aForeignThrowEndsInTheErrorBoxToo();
    void errorBoxWrapsALongMessage_data();
    void errorBoxWrapsALongMessage();
    void aLongRunKeepsTheWindowPainting();
    void theWorkerWritesTheCoresReport_data();
    void theWorkerWritesTheCoresReport();
    void settingsChangedDuringARunApplyToTheNextRun();
    void twoRunsInARow();
    void firstOpenPassesTheStoredRangeAndThePath();
    void openDialogIsPlacedAThirdDown();
    void openDialogOffersTheLastConfirmedChoice();
    void openDialogOffersTheWholePathWhenItsFolderIsGone_data();
    void openDialogOffersTheWholePathWhenItsFolderIsGone();
    void localeChangeReloadsRegionalSettings();
    void exitClosesTheWindow();

private:
    // Arms the answers to one Open command: the file dialog gets `path` typed (or is
    // cancelled when `path` is empty); the date range dialog is continued (or closed with its
    // close box); an error box is read and closed.
    void ArmOpen(const QString& path, bool continueDates = true);
    // Log > Open from the keyboard, as a user opens it.
    void OpenFromMenu();
    // Splits on '\n', so text that ends in a newline gives a final empty string.
    QStringList MemoLines() const;
    // Returns the file's path, or an empty string when the file could not be opened or fully
    // written; callers verify it is not empty.
    QString WriteLog(const QString& name, const QByteArray& bytes) const;

    // Recreated in init and destroyed in cleanup, so no memo text or run function carries over
    // between tests.
    std::unique_ptr<TForm1> m_form;
    // Fixed regional values for one test; reset after the form in cleanup.
    std::unique_ptr<ScopedRegionalSettings> m_settings;
    // One folder for the whole test run, holding the logs WriteLog creates.
    QTemporaryDir m_folder;
    // What the current Open command met; reset in init and by tests that open twice.
    Encounter m_met;
};

void MainWindowTest::initTestCase() {
    // A fixed English (United States) default locale keeps Qt's locale-dependent text the same
    // whatever machine the tests run on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Every test writes its logs here, so a folder that could not be created stops the run at
    // once.
    QVERIFY(m_folder.isValid());
}

void MainWindowTest::init() {
    // Reports are written with fixed regional values, never the machine's.
    m_settings = std::make_unique<ScopedRegionalSettings>(RegionalSettings{});
    // A fresh window per test, titled from the name passed here.
    m_form = std::make_unique<TForm1>(QStringLiteral("Rodozez"));
    // Parented to the form, so it goes when the form goes; the form is told to use it for the
    // range step of Open.
    auto* dialog = new TLoadFirstLastDate(m_form.get());
    m_form->SetDateRangeDialog(dialog);
    m_form->show();
    // Keyboard tests send Alt+L to the form, which needs it to be the active window first.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_met = Encounter{};
}

void MainWindowTest::cleanup() {
    // Any answer armed with WhenModalShows but never used is reported here, so a dialog that
    // failed to appear fails the test instead of passing unnoticed.
    const QString unanswered = test::EndModalAnswers();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
    // The form goes before the settings guard, so it is torn down while the fixed regional values
    // still apply.
    m_form.reset();
    m_settings.reset();
}

void MainWindowTest::ArmOpen(const QString& path, bool continueDates) {
    // The handlers run after ArmOpen has returned, when the dialogs show, so they copy `path`,
    // `continueDates` and a pointer to the member record instead of holding references.
    Encounter* met = &m_met;
    WhenModalShows<QFileDialog>([=, this](QFileDialog* fileDialog) {
        met->fileDialog = true;
        // An empty path means cancel: Escape rejects the file dialog, so neither the date dialog
        // nor the error box is armed and dateDialog stays false.
        if (path.isEmpty()) {
            QTest::keyClick(fileDialog, Qt::Key_Escape);
            return;
        }
        // Armed first: the date range dialog shows as soon as Return is taken.
        WhenModalShows<TLoadFirstLastDate>([=, this](TLoadFirstLastDate* dateDialog) {
            met->dateDialog = true;
            // MayShow because a run that succeeds shows no box; when one does show, its fields and
            // the memo are copied before Return closes it.
            WhenModalShows<QMessageBox>(
                [=, this](QMessageBox* box) {
                    met->errorTitle = box->windowTitle();
                    met->errorText = box->text();
                    met->errorIcon = box->icon();
                    met->errorButtons = box->standardButtons();
                    met->errorFormat = box->textFormat();
                    // Taken while the box is still open, so it holds only what the run wrote
                    // before the error.
                    met->memoAtError = m_form->Memo->toPlainText();
                    QTest::keyClick(box, Qt::Key_Return);
                },
                test::Expect::MayShow);
            // Button1 continues to the run; close() acts as the close box and must lead to no run
            // at all.
            if (continueDates)
                QTest::mouseClick(dateDialog->Button1, Qt::LeftButton);
            else
                dateDialog->close();
        });
        // Accepting the typed name leads straight to the date dialog, which is why its handler was
        // armed just above.
        TypeFileName(fileDialog, path);
    });
}

void MainWindowTest::OpenFromMenu() {
    // Alt+L opens the Log menu through the '&Log' mnemonic; QTRY_VERIFY then waits for the popup
    // to be visible before a key is sent to it.
    QTest::keyClick(m_form.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(m_form->Log1->isVisible());
    // O picks '&Open ...' by its mnemonic; the Open command's modal dialogs run and are answered
    // inside this call, so m_met is complete when it returns.
    QTest::keyClick(m_form->Log1, Qt::Key_O);
}

QStringList MainWindowTest::MemoLines() const {
    return m_form->Memo->toPlainText().split(u'\n');
}

QString MainWindowTest::WriteLog(const QString& name, const QByteArray& bytes) const {
    // Opened WriteOnly, so an earlier file of the same name is replaced.
    const QString path = m_folder.filePath(name);
    QFile file(path);
    // A short write counts as failure just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void MainWindowTest::startsWithTheGreeting() {
    // The window's look at start: its title, the greeting with the caret at its end, the memo as
    // the whole central area at a fixed size, and no minimize or maximize buttons.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Rodozez Ver 1.0"));
    QCOMPARE(m_form->Memo->toPlainText(), kGreeting);
    QCOMPARE(m_form->Memo->caretPosition(), kGreeting.size());
    QCOMPARE(m_form->centralWidget(), static_cast<QWidget*>(m_form->Memo));
    QCOMPARE(m_form->Memo->size(), QSize(678, 319));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_form->Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(m_form->Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(m_form->Memo->font());
    // Equal advances for 'i' and 'W' show the font is monospaced, which the selection and column
    // checks below rely on.
    QCOMPARE(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W'));
    QCOMPARE(m_form->Memo->font().pixelSize(), 11);

    // The Log menu holds exactly Open, Summary, a separator and Exit in that order, each with the
    // mnemonic the keyboard uses.
    QCOMPARE(m_form->Log1->title(), QStringLiteral("&Log"));
    const QList<QAction*> items = m_form->Log1->actions();
    QCOMPARE(items.size(), 4);
    // findChild by object name ties each menu item to the action the form exposes under that name.
    QCOMPARE(items[0], m_form->findChild<QAction*>("Open1"));
    QCOMPARE(items[0]->text(), QStringLiteral("&Open ..."));
    QCOMPARE(items[1], m_form->findChild<QAction*>("Summary1"));
    QCOMPARE(items[1]->text(), QStringLiteral("&Summary ..."));
    QVERIFY(items[2]->isSeparator());
    QCOMPARE(items[3], m_form->findChild<QAction*>("Exit1"));
    QCOMPARE(items[3]->text(), QStringLiteral("&Exit"));

    // Read-only: typing, deleting and pasting do not change the report.
    QTest::keyClicks(m_form->Memo, QStringLiteral("typed"));
    QTest::keyClick(m_form->Memo, Qt::Key_Backspace);
    QTest::keyClick(m_form->Memo, Qt::Key_Delete);
    QTest::keyClick(m_form->Memo, Qt::Key_Return);
    QTest::keyClick(m_form->Memo, Qt::Key_V, Qt::ControlModifier);
    // Nothing typed, deleted, entered or pasted reached the text.
    QCOMPARE(m_form->Memo->toPlainText(), kGreeting);

    // Selectable by mouse: a drag along the first row selects what it passes over.
    const int advance = metrics.horizontalAdvance(u'W');
    // Mouse events go to the viewport, where the text view handles them, not to the memo widget
    // itself.
    QWidget* view = m_form->Memo->viewport();
    // Half a line height plus 2 pixels is inside the first row; x = 1 is before its first
    // character.
    const int y = metrics.height() / 2 + 2;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, y));
    // A move event that carries the held left button, so the view extends the selection; 7
    // advances plus 2 pixels lands just past the seventh character, so exactly 'Rodozez' is
    // covered.
    QMouseEvent move(QEvent::MouseMove, QPointF(7 * advance + 2, y),
                     view->mapToGlobal(QPoint(7 * advance + 2, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(7 * advance + 2, y));
    QCOMPARE(m_form->Memo->selectedText(), QStringLiteral("Rodozez"));

    // Long lines wrap at the memo's width: the columns fill the width to within a character.
    const int columns = m_form->Memo->columns();
    const qreal exact = QFontMetricsF(m_form->Memo->font()).horizontalAdvance(u'W');
    // The columns must fill the viewport to within a character: with a 7.0-pixel advance and a
    // 670-pixel viewport, 94 and 95 columns pass (658 and 665 fit, 672 and 679 do not), while 93
    // and 96 fail.
    QVERIFY2(columns * exact <= view->width() && (columns + 2) * exact > view->width(),
             qPrintable(QString::number(columns)));
    const std::int64_t rows = m_form->Memo->rowCount();
    // A line of exactly `columns` characters must fit one row, and one of 2*columns+1 needs three
    // (columns, columns, 1); the x line takes the empty row the greeting ends on and the text ends
    // without a newline, so the count grows by 3.
    m_form->Memo->appendText(QString(columns, u'x') + u'\n' + QString(2 * columns + 1, u'y'));
    QCOMPARE(m_form->Memo->rowCount(), rows + 3);
}

void MainWindowTest::openRunsTheReportIntoTheMemo() {
    // 2001-05-14, around the first-use range 22:37:23.745 to 22:37:34.570 (UTC stamps).
    const QString path = WriteLog(QStringLiteral("router.log"),
                                  "989879900 5000 6000\r\n"
                                  "989879900 1 1 1 1\r\n"         // newest: only sets the time
                                  "989879854 10 20 10 20\r\n"     // 22:37:34, 46 s: counted
                                  "989879844 100 200 100 200\r\n" // 22:37:24, 10 s: counted
                                  "989879843 7 7 7 7\r\n");       // 22:37:23: before the start
    // Checked before arming, so a failed write leaves no armed answer behind for cleanup to
    // report.
    QVERIFY(!path.isEmpty());
    // No run function is set here, so the form's own run parses the file written above.
    ArmOpen(path);
    OpenFromMenu();
    QVERIFY(m_met.fileDialog);
    QVERIFY(m_met.dateDialog);
    // An empty errorText proves no error box showed.
    QCOMPARE(m_met.errorText, QString());

    const QStringList lines = MemoLines();
    const QStringList want = {
        QStringLiteral("Rodozez. Ver 1.0"),
        QStringLiteral("Im ready to pharse. Open MRTG log file by menu LOG\\OPEN ..."),
        QString(),
        QStringLiteral("Init vars..."),
        QStringLiteral("Opening: ") + path,
        QStringLiteral("Open"),
        QStringLiteral("Pharsing..."),
    };
    QCOMPARE(lines.mid(0, want.size()), want);
    // Seven fixed lines, two entry lines and ten closing lines make 19, the last being the empty
    // string after the final newline.
    QCOMPARE(lines.size(), want.size() + 2 + 10);
    // Only both ends of each entry line are fixed, not what lies between '->' and ' IN:'. IN and
    // OUT are the rates times the seconds to the next older entry: 10 × 46 = 460 and 20 × 46 =
    // 920; 100 × 10 = 1000 and 200 × 10 = 2000.
    QVERIFY2(lines[7].startsWith(QStringLiteral("[ 989879854,        10,        20]->")),
             qPrintable(lines[7]));
    QVERIFY2(lines[7].endsWith(QStringLiteral(" IN:       460, OUT:       920")),
             qPrintable(lines[7]));
    QVERIFY2(lines[8].startsWith(QStringLiteral("[ 989879844,       100,       200]->")),
             qPrintable(lines[8]));
    QVERIFY2(lines[8].endsWith(QStringLiteral(" IN:      1000, OUT:      2000")),
             qPrintable(lines[8]));
    // The totals are the sums of the counted lines: 460 + 1000 = 1460 in and 920 + 2000 = 2920
    // out; 1460 / 1024 ≈ 1.4258 KB and 2920 / 1024 ≈ 2.8516 KB.
    const QStringList closing = {
        QStringLiteral("Pharsing complette"),
        QStringLiteral("RESULT:"),
        kSeparator,
        QStringLiteral("Incoming  : 1460 (1.4258KB, 0.00MB, 0.0GB)"),
        QStringLiteral("Outcoming : 2920 (2.8516KB, 0.00MB, 0.0GB)"),
        kSeparator,
        QStringLiteral("File closed"),
        QStringLiteral("Done"),
        QString(), // the empty line the run appends
        QString(), // where the next line will go
    };
    QCOMPARE(lines.mid(9), closing);
    // The caret is left at the end of the text after a run.
    QCOMPARE(m_form->Memo->caretPosition(), m_form->Memo->toPlainText().size());
}

void MainWindowTest::cancellingEitherDialogAppendsNothing() {
    int runs = 0;
    // The run function only counts calls, so any run started would show as runs > 0.
    m_form->SetRunFunction([&](const std::string&, TDateTime, TDateTime, ReportLog&) { ++runs; });
    ArmOpen(QString());
    // Triggering the action skips the menu; the modal dialog still runs and is answered inside
    // trigger().
    m_form->Open1->trigger();
    QVERIFY(m_met.fileDialog);
    QVERIFY(!m_met.dateDialog);

    m_met = Encounter{};
    // This time a name is given but the date dialog is closed instead of continued; the file need
    // not exist, since no run may start.
    ArmOpen(m_folder.filePath(QStringLiteral("any.log")), false);
    m_form->Open1->trigger();
    QVERIFY(m_met.fileDialog);
    QVERIFY(m_met.dateDialog);

    // Neither cancel may start a run or add a single line to the memo.
    QCOMPARE(runs, 0);
    QCOMPARE(m_form->Memo->toPlainText(), kGreeting);
}

void MainWindowTest::missingFileShowsTheErrorBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // A missing file in an existing folder and a path whose folder is missing get different
    // messages, each with a full stop.
    QTest::newRow("missing file") << "missing.log"
                                  << "File not found.";
    QTest::newRow("missing folder") << "no such folder/missing.log"
                                    << "Invalid filename.";
}

void MainWindowTest::missingFileShowsTheErrorBox() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString path = m_folder.filePath(name);
    ArmOpen(path);
    OpenFromMenu();
    // The box is titled with the window's name and has a critical icon and only an OK button.
    QCOMPARE(m_met.errorTitle, QStringLiteral("Rodozez"));
    QCOMPARE(m_met.errorText, message);
    QCOMPARE(m_met.errorIcon, QMessageBox::Critical);
    QCOMPARE(m_met.errorButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The run wrote its first two lines before failing, and nothing after the failure reached the
    // memo.
    QCOMPARE(m_form->Memo->toPlainText(),
             kGreeting + QStringLiteral("Init vars...\nOpening: ") + path + u'\n');
    // Once the box is closed the window is still shown and enabled, ready for the next command.
    QVERIFY(m_form->isVisible());
    QVERIFY(m_form->isEnabled());
}

void MainWindowTest::errorKeepsTheLinesAndShowsPlainText() {
    // The run appends lines, some with bytes that are not valid UTF-8, then throws; the lines must
    // stay and the box must show the message.
    m_form->SetRunFunction([](const std::string&, TDateTime, TDateTime, ReportLog& log) {
        log.Append("Init vars...");
        log.Append("");
        log.Append("bad byte \xff here");
        log.Append("cut off \xe2\x82"); // an incomplete sequence at the line's end
        // Markup in the message must show as literal text, hence the plain text format checked
        // below.
        throw InvalidNumberError("'<b>1</b>' is not a valid integer value");
    });
    ArmOpen(m_folder.filePath(QStringLiteral("x.log")));
    m_form->Open1->trigger();
    // The box adds a full stop to the thrown message.
    QCOMPARE(m_met.errorText, QStringLiteral("'<b>1</b>' is not a valid integer value."));
    QCOMPARE(m_met.errorFormat, Qt::PlainText);
    // Each line decoded as the memo decodes a line appended alone.
    TMemo alone;
    alone.appendUtf8("cut off \xe2\x82\n");
    QCOMPARE(m_form->Memo->toPlainText(),
             kGreeting + QStringLiteral("Init vars...\n\nbad byte \uFFFD here\n") +
                 alone.toPlainText());

    // The program carries on: the next Open works as the first did.
    m_met = Encounter{};
    // A second Open proves the failure left no state behind: a normal run appends after the
    // earlier lines.
    m_form->SetRunFunction(
        [](const std::string&, TDateTime, TDateTime, ReportLog& log) { log.Append("again"); });
    ArmOpen(m_folder.filePath(QStringLiteral("x.log")));
    m_form->Open1->trigger();
    QCOMPARE(m_met.errorText, QString());
    // The earlier lines remain, and 'again' follows them on a line of its own.
    QVERIFY(m_form->Memo->toPlainText().endsWith(QStringLiteral("\uFFFD\nagain\n")));
}

void MainWindowTest::aForeignThrowEndsInTheErrorBoxToo() {
    // What is no std::exception must not leave the slot either: Qt's loop cannot carry it.
    m_form->SetRunFunction([](const std::string&, TDateTime, TDateTime, ReportLog& log) {
        log.Append("Init vars...");
        // An int, not derived from std::exception, so only a catch-all handler can turn it into a
        // box.
        throw 42;
    });
    ArmOpen(m_folder.filePath(QStringLiteral("x.log")));
    m_form->Open1->trigger();
    // With no message to take, the box reads 'Unknown error.'
    QCOMPARE(m_met.errorText, QStringLiteral("Unknown error."));
    // The box showed after the run's one line reached the memo, and nothing else was added before
    // it.
    QCOMPARE(m_met.memoAtError, kGreeting + QStringLiteral("Init vars...\n"));
    // The form leaves its running state and is enabled again even though the run did not return
    // normally.
    QVERIFY(!m_form->Running());
    QVERIFY(m_form->isEnabled());
}

void MainWindowTest::errorBoxWrapsALongMessage_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("fewestRows");
    QTest::addColumn<int>("mostRows");
    // A field of 3,000 digits: one word far wider than any box.
    QTest::newRow("3,000-digit field")
        << QStringLiteral("'%1' is not a valid integer value").arg(QString(3000, u'7')) << 11
        << 1000;
    QTest::newRow("short") << QStringLiteral("File not found") << 1 << 1;
}

void MainWindowTest::errorBoxWrapsALongMessage() {
    QFETCH(QString, message);
    QFETCH(int, fewestRows);
    QFETCH(int, mostRows);
    // The box is expected to show the message with a full stop appended.
    const QString shown = message + u'.';
    QString text;
    QString viewText;
    QSize boxSize;
    int widestRow = -1;
    int rows = 0;
    QRect viewport;
    QRect end; // where the message's last character ends, scrolled to the end
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        boxSize = box->frameGeometry().size();
        // The message is read from a plain-text view named ErrorText; when none is visible,
        // viewText stays empty and rows stay 0, so the checks below fail.
        if (auto* view = box->findChild<QPlainTextEdit*>("ErrorText"); view && view->isVisible()) {
            viewText = view->toPlainText();
            viewport = view->viewport()->rect();
            // Counts every laid-out line of every block and keeps the widest natural width,
            // rounded up to whole pixels.
            for (QTextBlock block = view->document()->begin(); block.isValid();
                 block = block.next()) {
                for (int i = 0; i < block.layout()->lineCount(); ++i, ++rows) {
                    const int width =
                        static_cast<int>(std::ceil(block.layout()->lineAt(i).naturalTextWidth()));
                    widestRow = std::max(widestRow, width);
                }
            }
            // Scrolled to the bottom first, so the rectangle of the end position is measured where
            // the user would see it.
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            QTextCursor last(view->document());
            last.movePosition(QTextCursor::End);
            end = view->cursorRect(last);
        }
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Called directly rather than through a run; the handler above reads the box while it is modal
    // and closes it.
    ShowErrorBox(m_form.get(), QStringLiteral("Rodozez"), message.toStdString());
    QCOMPARE(text, shown);
    QCOMPARE(viewText, shown);
    // Within the screen, with room to spare: the box that cut the text was the screen's width.
    const QSize screen = m_form->screen()->availableGeometry().size();
    // The limit is 7/8 of the available screen width, e.g. 1680 pixels on a screen 1920 pixels
    // wide.
    QVERIFY2(boxSize.width() <= screen.width() * 7 / 8,
             qPrintable(QString::number(boxSize.width())));
    QVERIFY2(boxSize.height() <= screen.height(), qPrintable(QString::number(boxSize.height())));
    // Broken into rows that each fit the view, and the end, closing quote and full stop, can
    // be brought into view.
    QVERIFY2(rows >= fewestRows && rows <= mostRows, qPrintable(QString::number(rows)));
    // Every row fits the viewport width, so no row needs horizontal scrolling.
    QVERIFY2(widestRow <= viewport.width(), qPrintable(QString::number(widestRow)));
    QVERIFY2(viewport.contains(end), qPrintable(QStringLiteral("%1,%2").arg(end.x()).arg(end.y())));
}

void MainWindowTest::aLongRunKeepsTheWindowPainting() {
    // A stand-in run that appends a line every few milliseconds until the test lets it end,
    // or for 5 s at most.
    std::atomic<bool> release{false};
    // Atomics, as the run's loop and the GUI thread's timer callback share these values.
    std::atomic<int> appended{0};
    m_form->SetRunFunction([&](const std::string&, TDateTime, TDateTime, ReportLog& log) {
        // The 5 s limit ends the loop even if release is never set, so a window that never paints
        // cannot hang the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 0; !release.load() && std::chrono::steady_clock::now() < giveUp; ++i) {
            log.Append("line " + std::to_string(i));
            // Records how many lines went out, so the expected memo text can be rebuilt exactly
            // afterwards.
            appended.store(i + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // 'last' is appended after the loop in either case, marking the run's end in the memo.
        log.Append("last");
    });
    // Counts paints of the memo's viewport from here on, including those while the run is going.
    EventCounter paints(m_form->Memo->viewport(), QEvent::Paint);
    // A snapshot of the window taken while the run is going, checked once Open has returned.
    struct DuringTheRun {
        bool running = false;
        bool progressShown = false;
        bool busyCursor = false;
        qsizetype lines = 0;
        int paints = 0;
    } seen;
    // Once the run shows some lines and its progress, note what the window does, then let the
    // run end. Released in any case, so that a fault fails the test instead of hanging it.
    PollUntil(
        [this] {
            // Waits until the run is flagged, the progress bar shows and more than 20 lines have
            // arrived.
            return m_form->Running() && m_form->ProgressBar1->isVisible() &&
                   m_form->Memo->lineCount() > 20;
        },
        [&] {
            seen.running = m_form->Running();
            seen.progressShown = m_form->ProgressBar1->isVisible();
            // A busy cursor here means any override cursor set on the application.
            seen.busyCursor = QApplication::overrideCursor() != nullptr;
            seen.lines = m_form->Memo->lineCount();
            seen.paints = paints.count;
            // Release comes last, after the snapshot, so everything above is read while the run is
            // still going.
            release.store(true);
        });
    // The file need not exist: the run function set above never opens it.
    ArmOpen(m_folder.filePath(QStringLiteral("long.log")));
    OpenFromMenu();
    QVERIFY(seen.running);
    QVERIFY(seen.progressShown);
    QVERIFY(seen.busyCursor);
    QVERIFY2(seen.lines > 20, qPrintable(QString::number(seen.lines)));
    QVERIFY2(seen.paints > 0, "the memo was not painted during the run");

    // After the run: no running flag, no progress bar and no override cursor.
    QVERIFY(!m_form->Running());
    QVERIFY(!m_form->ProgressBar1->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QString want = kGreeting;
    for (int i = 0; i < appended.load(); ++i)
        want += QStringLiteral("line %1\n").arg(i);
    want += QStringLiteral("last\n");
    QCOMPARE(m_form->Memo->toPlainText(), want);
    QCOMPARE(m_form->Memo->caretPosition(), want.size());
}

void MainWindowTest::theWorkerWritesTheCoresReport_data() {
    QTest::addColumn<int>("badEntry"); // the entry whose rate is no number, or -1
    QTest::newRow("a whole run") << -1;
    // Entry 6000 gets the rate '12x', far into the file, after several batches have gone out.
    QTest::newRow("a run that fails") << 6000;
}

void MainWindowTest::theWorkerWritesTheCoresReport() {
    QFETCH(int, badEntry);
    // Enough entries for several batches.
    QByteArray log = "1700000000 2786532198 3310004551\r\n";
    // 8000 entries, 300 s apart going back in time, with rates 1000 + i and 2000 + 7i; only entry
    // badEntry gets '12x'.
    for (int i = 0; i < 8000; ++i) {
        log += QByteArray::number(1700000000 - 300 * i) + ' ' +
               (i == badEntry ? QByteArray("12x") : QByteArray::number(1000 + i)) + ' ' +
               QByteArray::number(2000 + 7 * i) + " 0 0\r\n";
    }
    const QString path = WriteLog(QStringLiteral("core.log"), log);
    QVERIFY(!path.isEmpty());
    // The same parse serves the window's run and the direct call below, so the two reports can be
    // compared line for line.
    const auto run = [](const std::string& file, ReportLog& report) {
        ParseLogFile(file, 0.0, 100000.0, CurrentRegionalSettings(), report);
    };
    m_form->SetRunFunction([run](const std::string& file, TDateTime, TDateTime, ReportLog& report) {
        run(file, report);
    });

    // Collects each line with a newline, the shape the memo takes, so core.text can follow
    // kGreeting in the comparisons.
    class ListLog final : public ReportLog {
    public:
        void Append(std::string_view line) override { text += QString::fromUtf8(line) + u'\n'; }
        QString text;
    } core;
    QString coreError;
    // Run straight on this thread to get the expected text and, for the bad entry, the expected
    // message as WithFullStop makes it.
    try {
        run(path.toStdString(), core);
    } catch (const std::exception& error) {
        coreError = QString::fromStdString(WithFullStop(error.what()));
    }
    // An error must happen exactly when a bad entry was written.
    QCOMPARE(coreError.isEmpty(), badEntry < 0);

    ArmOpen(path);
    OpenFromMenu();
    // The box must show the message the direct run produced, or no box at all.
    QCOMPARE(m_met.errorText, coreError);
    // The box showed after the lines of the failed run, and nothing came after them.
    if (badEntry >= 0)
        QCOMPARE(m_met.memoAtError, kGreeting + core.text);
    QCOMPARE(m_form->Memo->toPlainText(), kGreeting + core.text);
}

void MainWindowTest::settingsChangedDuringARunApplyToTheNextRun() {
    RegionalSettings odd;
    odd.DecimalMark = "#";
    odd.DatePicture = "yyyy-mm-dd";
    // '#' as decimal mark and yyyy-mm-dd as date picture, so lines written with them are easy to
    // tell apart from any written after a reload.
    ScopedRegionalSettings guard(odd);
    const QString path =
        WriteLog(QStringLiteral("settings.log"),
                 "1700000600 1 1\r\n1700000600 1 1 1 1\r\n1700000300 1000 3 0 0\r\n");
    QVERIFY(!path.isEmpty());
    // The run stops after its first lines until the system has announced new settings (or
    // for 5 s at most).
    std::atomic<bool> waiting{false};
    std::atomic<bool> announced{false};
    m_form->SetRunFunction([&](const std::string& file, TDateTime, TDateTime, ReportLog& log) {
        class Pausing final : public ReportLog {
        public:
            // Wraps the form's log: on its third line it raises waiting and holds the run until
            // announced is set or 5 s pass, then passes every line on.
            Pausing(ReportLog& to, std::atomic<bool>& waiting, std::atomic<bool>& announced)
                : m_to(to), m_waiting(waiting), m_announced(announced) {}
            void Append(std::string_view line) override {
                // The third Append is where the run stops, after two lines have already gone on.
                if (++m_lines == 3) {
                    m_waiting.store(true);
                    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                    while (!m_announced.load() && std::chrono::steady_clock::now() < giveUp)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                m_to.Append(line);
            }

        private:
            ReportLog& m_to;
            std::atomic<bool>& m_waiting;
            std::atomic<bool>& m_announced;
            int m_lines = 0;
        } pausing(log, waiting, announced);
        // The settings are read when the parse starts; the lines checked below show they hold for
        // the whole run.
        ParseLogFile(file, 0.0, 100000.0, CurrentRegionalSettings(), pausing);
    });
    bool announcedDuringTheRun = false;
    // Once the run is paused, notes that a run is indeed under way and sends a LocaleChange to the
    // application.
    PollUntil([&] { return waiting.load(); },
              [&] {
                  announcedDuringTheRun = m_form->Running();
                  QEvent change(QEvent::LocaleChange);
                  // sendEvent delivers at once, so the reload has happened before announced is set
                  // and the run resumes.
                  QCoreApplication::sendEvent(qApp, &change);
                  announced.store(true);
              });
    ArmOpen(path);
    OpenFromMenu();
    QVERIFY(announcedDuringTheRun);
    QCOMPARE(m_met.errorText, QString());
    // Every line of the run with the settings it started with; the next run gets the new ones.
    const QStringList lines = MemoLines();
    const QString entry = lines.value(7);
    QVERIFY2(entry.contains(QStringLiteral("->2023-11-14 ")), qPrintable(entry));
    QCOMPARE(lines.value(11), QStringLiteral("Incoming  : 300000 (292#9688KB, 0#29MB, 0#0GB)"));
    // The reload took effect for whatever comes next.
    QVERIFY(CurrentRegionalSettings().DecimalMark != "#");
}

void MainWindowTest::twoRunsInARow() {
    const QString path = WriteLog(QStringLiteral("two.log"), "989879900 1 2\r\n");
    QVERIFY(!path.isEmpty());
    ArmOpen(path);
    OpenFromMenu();
    const QString first = m_form->Memo->toPlainText();
    // Each run ends with 'File closed', 'Done' and an empty line.
    QVERIFY2(first.endsWith(QStringLiteral("File closed\nDone\n\n")), qPrintable(first));
    // The report is everything after the greeting, so a second identical run must append the same
    // text again.
    const QString report = first.mid(kGreeting.size());

    // The second time the dialog opens with the last file chosen.
    QString offered;
    Encounter* met = &m_met;
    // This time the dialog's preselected file is read and accepted as offered, with Return in its
    // name field.
    WhenModalShows<QFileDialog>([&offered, met](QFileDialog* dialog) {
        met->fileDialog = true;
        offered = dialog->selectedFiles().value(0);
        WhenModalShows<TLoadFirstLastDate>([](TLoadFirstLastDate* dateDialog) {
            QTest::mouseClick(dateDialog->Button1, Qt::LeftButton);
        });
        // fileNameEdit is the object name of the name field in Qt's widget-based file dialog.
        QTest::keyClick(dialog->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    });
    m_form->Open1->trigger();
    QCOMPARE(offered, path);
    QCOMPARE(m_form->Memo->toPlainText(), kGreeting + report + report);
}

void MainWindowTest::firstOpenPassesTheStoredRangeAndThePath() {
    std::vector<RunCall> calls;
    m_form->SetRunFunction(
        [&](const std::string& path, TDateTime start, TDateTime end, ReportLog&) {
            calls.push_back({path, start, end});
        });
    // A name that exists nowhere, with characters beyond ASCII: handed on unchanged.
    const QString path = m_folder.filePath(QStringLiteral("dnevnik prometa ž.log"));
    // Opened once through the menu and once through the action; both calls must get the same path
    // and range.
    ArmOpen(path);
    OpenFromMenu();
    ArmOpen(path);
    m_form->Open1->trigger();
    QCOMPARE(calls.size(), size_t(2));
    for (const RunCall& call : calls) {
        QCOMPARE(QString::fromStdString(call.path), path);
        QCOMPARE(call.path, path.toStdString());
        // QCOMPARE_EQ compares with ==, so the values must match exactly rather than within a
        // tolerance.
        QCOMPARE_EQ(call.startDate, 37025.9426359375);
        QCOMPARE_EQ(call.endDate, 37025.9427612268);
    }
}

void MainWindowTest::openDialogIsPlacedAThirdDown() {
    QPoint place;
    QPoint want;
    WhenModalShows<QFileDialog>([&](QFileDialog* modal) {
        place = modal->pos();
        // OpenDialogPosition gives the expected top-left from the screen geometry and the dialog's
        // frame size; pos() is read while the dialog is showing.
        want = OpenDialogPosition(m_form->screen()->geometry(), modal->frameGeometry().size());
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    m_form->Open1->trigger();
    QCOMPARE(place, want);
}

void MainWindowTest::openDialogOffersTheLastConfirmedChoice() {
    int runs = 0;
    m_form->SetRunFunction([&](const std::string&, TDateTime, TDateTime, ReportLog&) { ++runs; });
    struct Offer {
        QString filter;
        QString name;
    };
    // Shows the dialog, notes what it offers, then lets `answer` act on it.
    auto use = [this](std::function<void(QFileDialog*)> answer) {
        auto offer = std::make_shared<Offer>();
        WhenModalShows<QFileDialog>([offer, answer](QFileDialog* dialog) {
            offer->filter = dialog->selectedNameFilter();
            offer->name = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            answer(dialog);
        });
        m_form->Open1->trigger();
        return *offer;
    };
    auto chooseAnyFile = [](QFileDialog* dialog) {
        // Down in the file type combo moves to the next filter; Up, as used later, moves back.
        QTest::keyClick(dialog->findChild<QComboBox*>("fileTypeCombo"), Qt::Key_Down);
    };
    auto cancel = [](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
    const QString path = m_folder.filePath(QStringLiteral("chosen.txt"));

    // A cancelled use, with another filter and a name typed, changes nothing.
    Offer first = use([&](QFileDialog* dialog) {
        chooseAnyFile(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("fileNameEdit"), "abandoned");
        cancel(dialog);
    });
    QCOMPARE(first.filter, QStringLiteral("MRTG log file (*.log)"));
    QCOMPARE(first.name, QString());
    // Confirmed with the other filter, then the date dialog closed; this showing itself still
    // offers the defaults.
    Offer second = use([&](QFileDialog* dialog) {
        chooseAnyFile(dialog);
        // The date range dialog is closed: the file is still remembered.
        WhenModalShows<TLoadFirstLastDate>([](TLoadFirstLastDate* dates) { dates->close(); });
        TypeFileName(dialog, path);
    });
    QCOMPARE(second.filter, QStringLiteral("MRTG log file (*.log)"));
    QCOMPARE(second.name, QString());
    // The third showing offers what the second confirmed, the any-file filter and the chosen name;
    // its own changes are then cancelled.
    Offer third = use([&](QFileDialog* dialog) {
        QTest::keyClick(dialog->findChild<QComboBox*>("fileTypeCombo"), Qt::Key_Up);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("fileNameEdit"), "more");
        cancel(dialog);
    });
    QCOMPARE(third.filter, QStringLiteral("Any file (*)"));
    QCOMPARE(third.name, QStringLiteral("chosen.txt"));
    // Cancelled without changes, the fourth showing still offers the second's choice.
    Offer fourth = use(cancel);
    QCOMPARE(fourth.filter, QStringLiteral("Any file (*)"));
    QCOMPARE(fourth.name, QStringLiteral("chosen.txt"));
    // Closing the date dialog and cancelling never started a run.
    QCOMPARE(runs, 0);
}

void MainWindowTest::openDialogOffersTheWholePathWhenItsFolderIsGone_data() {
    QTest::addColumn<bool>("folderAtFirst");
    QTest::newRow("folder removed since") << true;
    QTest::newRow("folder never there") << false;
}

void MainWindowTest::openDialogOffersTheWholePathWhenItsFolderIsGone() {
    QFETCH(bool, folderAtFirst);
    std::vector<std::string> runPaths;
    m_form->SetRunFunction([&](const std::string& path, TDateTime, TDateTime, ReportLog&) {
        runPaths.push_back(path);
    });
    const QString folder = m_folder.filePath(QStringLiteral("gone"));
    const QString path = folder + QStringLiteral("/x.log");
    // In the first row the folder exists when the file is chosen and is removed afterwards; in the
    // second it never exists.
    if (folderAtFirst)
        QVERIFY(QDir().mkdir(folder));
    ArmOpen(path);
    m_form->Open1->trigger();
    // removeRecursively returns true for a folder that is already absent, so both rows pass this
    // check.
    QVERIFY(QDir(folder).removeRecursively());

    // Offered again and accepted unchanged, as the user would.
    QString offered;
    // The name field must offer the whole path, as its folder can no longer be opened; Return
    // accepts it unchanged.
    WhenModalShows<QFileDialog>([&offered](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        offered = name->text();
        WhenModalShows<TLoadFirstLastDate>([](TLoadFirstLastDate* dateDialog) {
            QTest::mouseClick(dateDialog->Button1, Qt::LeftButton);
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    m_form->Open1->trigger();
    QCOMPARE(offered, path);
    // Both runs receive the same full path.
    QCOMPARE(runPaths, std::vector<std::string>({path.toStdString(), path.toStdString()}));
}

void MainWindowTest::localeChangeReloadsRegionalSettings() {
    RegionalSettings odd;
    odd.DecimalMark = "#";
    odd.DatePicture = "yyyy";
    ScopedRegionalSettings guard(odd);
    // The guard's values are in force before the event.
    QCOMPARE(CurrentRegionalSettings().DecimalMark, std::string("#"));
    QEvent change(QEvent::LocaleChange);
    // A LocaleChange delivered to the application replaces both odd values with freshly loaded
    // ones.
    QCoreApplication::sendEvent(qApp, &change);
    QVERIFY(CurrentRegionalSettings().DecimalMark != "#");
    QVERIFY(CurrentRegionalSettings().DatePicture != "yyyy");
}

void MainWindowTest::exitClosesTheWindow() {
    // The program ends when its last window closes; the main window is that window, as the
    // others are its own and hidden.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QVERIFY(m_form->testAttribute(Qt::WA_QuitOnClose));
    // Exit hides the main window.
    m_form->Exit1->trigger();
    QVERIFY(!m_form->isVisible());
    const auto windows = QApplication::topLevelWidgets();
    // Any other top-level widget still shown must have a parent, so every window left over belongs
    // to another one.
    for (const QWidget* window : windows)
        QVERIFY2(!window->isVisible() || window->parentWidget(), qPrintable(window->objectName()));
}

} // namespace rodozez

// Builds the application object and runs every test slot of the class in order.
QTEST_MAIN(rodozez::MainWindowTest)
#include "main_window_test.moc"
