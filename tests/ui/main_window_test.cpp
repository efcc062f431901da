// The main window driven as a user drives it: Log > Open, the file dialog, the date range
// dialog, the report in the memo and the error box.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "date_time_picker.h"
#include "errors.h"
#include "load_first_last_date.h"
#include "main_window.h"
#include "modal.h"
#include "placement.h"
#include "regional_settings.h"

namespace rodozez {

using test::TypeFileName;
using test::WhenModalShows;

namespace {

const QString kGreeting = QStringLiteral(
    "Rodozez. Ver 1.0\nIm ready to pharse. Open MRTG log file by menu LOG\\OPEN ...\n\n");
const QString kSeparator(83, u'=');

// What a run was handed.
struct RunCall {
    std::string path;
    TDateTime startDate;
    TDateTime endDate;
};

// What one Open command met on its way.
struct Encounter {
    bool fileDialog = false;
    bool dateDialog = false;
    QString errorTitle;
    QString errorText;
    QMessageBox::Icon errorIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons errorButtons;
    Qt::TextFormat errorFormat = Qt::AutoText;
};

} // namespace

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
    void twoRunsInARow();
    void firstOpenPassesTheStoredRangeAndThePath();
    void openDialogIsPlacedAThirdDown();
    void openDialogOffersTheLastConfirmedChoice();
    void localeChangeReloadsRegionalSettings();
    void exitClosesTheWindow();

private:
    // Arms the answers to one Open command: the file dialog gets `path` typed (or is
    // cancelled when `path` is empty); the date range dialog is continued (or closed with its
    // close box); an error box is read and closed.
    void ArmOpen(const QString& path, bool continueDates = true);
    // Log > Open from the keyboard, as a user opens it.
    void OpenFromMenu();
    QStringList MemoLines() const;
    QString WriteLog(const QString& name, const QByteArray& bytes) const;

    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<ScopedRegionalSettings> m_settings;
    QTemporaryDir m_folder;
    Encounter m_met;
};

void MainWindowTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(m_folder.isValid());
}

void MainWindowTest::init() {
    // Reports are written with fixed regional values, never the machine's.
    m_settings = std::make_unique<ScopedRegionalSettings>(RegionalSettings{});
    m_form = std::make_unique<TForm1>(QStringLiteral("Rodozez"));
    auto* dialog = new TLoadFirstLastDate(m_form.get());
    m_form->SetDateRangeDialog(dialog);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_met = Encounter{};
}

void MainWindowTest::cleanup() {
    m_form.reset();
    m_settings.reset();
}

void MainWindowTest::ArmOpen(const QString& path, bool continueDates) {
    Encounter* met = &m_met;
    WhenModalShows<QFileDialog>([=](QFileDialog* fileDialog) {
        met->fileDialog = true;
        if (path.isEmpty()) {
            QTest::keyClick(fileDialog, Qt::Key_Escape);
            return;
        }
        // Armed first: the date range dialog shows as soon as Return is taken.
        WhenModalShows<TLoadFirstLastDate>([=](TLoadFirstLastDate* dateDialog) {
            met->dateDialog = true;
            WhenModalShows<QMessageBox>([=](QMessageBox* box) {
                met->errorTitle = box->windowTitle();
                met->errorText = box->text();
                met->errorIcon = box->icon();
                met->errorButtons = box->standardButtons();
                met->errorFormat = box->textFormat();
                QTest::keyClick(box, Qt::Key_Return);
            });
            if (continueDates)
                QTest::mouseClick(dateDialog->Button1, Qt::LeftButton);
            else
                dateDialog->close();
        });
        TypeFileName(fileDialog, path);
    });
}

void MainWindowTest::OpenFromMenu() {
    QTest::keyClick(m_form.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(m_form->Log1->isVisible());
    QTest::keyClick(m_form->Log1, Qt::Key_O);
}

QStringList MainWindowTest::MemoLines() const {
    return m_form->Memo->toPlainText().split(u'\n');
}

QString MainWindowTest::WriteLog(const QString& name, const QByteArray& bytes) const {
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void MainWindowTest::startsWithTheGreeting() {
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Rodozez Ver 1.0"));
    QCOMPARE(m_form->Memo->toPlainText(), kGreeting);
    QCOMPARE(m_form->Memo->caretPosition(), kGreeting.size());
    QCOMPARE(m_form->centralWidget(), static_cast<QWidget*>(m_form->Memo));
    QCOMPARE(m_form->Memo->size(), QSize(678, 319));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_form->Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(m_form->Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(m_form->Memo->font());
    QCOMPARE(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W'));
    QCOMPARE(m_form->Memo->font().pixelSize(), 11);

    QCOMPARE(m_form->Log1->title(), QStringLiteral("&Log"));
    const QList<QAction*> items = m_form->Log1->actions();
    QCOMPARE(items.size(), 4);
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
    QCOMPARE(m_form->Memo->toPlainText(), kGreeting);

    // Selectable by mouse: a drag along the first row selects what it passes over.
    const int advance = metrics.horizontalAdvance(u'W');
    QWidget* view = m_form->Memo->viewport();
    const int y = metrics.height() / 2 + 2;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(7 * advance + 2, y),
                     view->mapToGlobal(QPoint(7 * advance + 2, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(7 * advance + 2, y));
    QCOMPARE(m_form->Memo->selectedText(), QStringLiteral("Rodozez"));

    // Long lines wrap at the memo's width: the columns fill the width to within a character.
    const int columns = m_form->Memo->columns();
    const qreal exact = QFontMetricsF(m_form->Memo->font()).horizontalAdvance(u'W');
    QVERIFY2(columns * exact <= view->width() && (columns + 2) * exact > view->width(),
             qPrintable(QString::number(columns)));
    const std::int64_t rows = m_form->Memo->rowCount();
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
    QVERIFY(!path.isEmpty());
    ArmOpen(path);
    OpenFromMenu();
    QVERIFY(m_met.fileDialog);
    QVERIFY(m_met.dateDialog);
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
    QCOMPARE(lines.size(), want.size() + 2 + 10);
    QVERIFY2(lines[7].startsWith(QStringLiteral("[ 989879854,        10,        20]->")),
             qPrintable(lines[7]));
    QVERIFY2(lines[7].endsWith(QStringLiteral(" IN:       460, OUT:       920")),
             qPrintable(lines[7]));
    QVERIFY2(lines[8].startsWith(QStringLiteral("[ 989879844,       100,       200]->")),
             qPrintable(lines[8]));
    QVERIFY2(lines[8].endsWith(QStringLiteral(" IN:      1000, OUT:      2000")),
             qPrintable(lines[8]));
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
    QCOMPARE(m_form->Memo->caretPosition(), m_form->Memo->toPlainText().size());
}

void MainWindowTest::cancellingEitherDialogAppendsNothing() {
    int runs = 0;
    m_form->SetRunFunction([&](const std::string&, TDateTime, TDateTime, ReportLog&) { ++runs; });
    ArmOpen(QString());
    m_form->Open1->trigger();
    QVERIFY(m_met.fileDialog);
    QVERIFY(!m_met.dateDialog);

    m_met = Encounter{};
    ArmOpen(m_folder.filePath(QStringLiteral("any.log")), false);
    m_form->Open1->trigger();
    QVERIFY(m_met.fileDialog);
    QVERIFY(m_met.dateDialog);

    QCOMPARE(runs, 0);
    QCOMPARE(m_form->Memo->toPlainText(), kGreeting);
}

void MainWindowTest::missingFileShowsTheErrorBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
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
    QCOMPARE(m_met.errorTitle, QStringLiteral("Rodozez"));
    QCOMPARE(m_met.errorText, message);
    QCOMPARE(m_met.errorIcon, QMessageBox::Critical);
    QCOMPARE(m_met.errorButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(m_form->Memo->toPlainText(),
             kGreeting + QStringLiteral("Init vars...\nOpening: ") + path + u'\n');
    QVERIFY(m_form->isVisible());
    QVERIFY(m_form->isEnabled());
}

void MainWindowTest::errorKeepsTheLinesAndShowsPlainText() {
    m_form->SetRunFunction([](const std::string&, TDateTime, TDateTime, ReportLog& log) {
        log.Append("Init vars...");
        log.Append("");
        log.Append("bad byte \xff here");
        throw InvalidNumberError("'<b>1</b>' is not a valid integer value");
    });
    ArmOpen(m_folder.filePath(QStringLiteral("x.log")));
    m_form->Open1->trigger();
    QCOMPARE(m_met.errorText, QStringLiteral("'<b>1</b>' is not a valid integer value."));
    QCOMPARE(m_met.errorFormat, Qt::PlainText);
    QCOMPARE(m_form->Memo->toPlainText(),
             kGreeting + QStringLiteral("Init vars...\n\nbad byte \uFFFD here\n"));

    // The program carries on: the next Open works as the first did.
    m_met = Encounter{};
    m_form->SetRunFunction(
        [](const std::string&, TDateTime, TDateTime, ReportLog& log) { log.Append("again"); });
    ArmOpen(m_folder.filePath(QStringLiteral("x.log")));
    m_form->Open1->trigger();
    QCOMPARE(m_met.errorText, QString());
    QVERIFY(m_form->Memo->toPlainText().endsWith(QStringLiteral("here\nagain\n")));
}

void MainWindowTest::twoRunsInARow() {
    const QString path = WriteLog(QStringLiteral("two.log"), "989879900 1 2\r\n");
    QVERIFY(!path.isEmpty());
    ArmOpen(path);
    OpenFromMenu();
    const QString first = m_form->Memo->toPlainText();
    QVERIFY2(first.endsWith(QStringLiteral("File closed\nDone\n\n")), qPrintable(first));
    const QString report = first.mid(kGreeting.size());

    // The second time the dialog opens with the last file chosen.
    QString offered;
    Encounter* met = &m_met;
    WhenModalShows<QFileDialog>([&offered, met](QFileDialog* dialog) {
        met->fileDialog = true;
        offered = dialog->selectedFiles().value(0);
        WhenModalShows<TLoadFirstLastDate>([](TLoadFirstLastDate* dateDialog) {
            QTest::mouseClick(dateDialog->Button1, Qt::LeftButton);
        });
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
    ArmOpen(path);
    OpenFromMenu();
    ArmOpen(path);
    m_form->Open1->trigger();
    QCOMPARE(calls.size(), size_t(2));
    for (const RunCall& call : calls) {
        QCOMPARE(QString::fromStdString(call.path), path);
        QCOMPARE(call.path, path.toStdString());
        QCOMPARE_EQ(call.startDate, 37025.9426359375);
        QCOMPARE_EQ(call.endDate, 37025.9427612268);
    }
}

void MainWindowTest::openDialogIsPlacedAThirdDown() {
    QPoint place;
    QPoint want;
    WhenModalShows<QFileDialog>([&](QFileDialog* modal) {
        place = modal->pos();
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
    Offer second = use([&](QFileDialog* dialog) {
        chooseAnyFile(dialog);
        // The date range dialog is closed: the file is still remembered.
        WhenModalShows<TLoadFirstLastDate>([](TLoadFirstLastDate* dates) { dates->close(); });
        TypeFileName(dialog, path);
    });
    QCOMPARE(second.filter, QStringLiteral("MRTG log file (*.log)"));
    QCOMPARE(second.name, QString());
    Offer third = use([&](QFileDialog* dialog) {
        QTest::keyClick(dialog->findChild<QComboBox*>("fileTypeCombo"), Qt::Key_Up);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("fileNameEdit"), "more");
        cancel(dialog);
    });
    QCOMPARE(third.filter, QStringLiteral("Any file (*)"));
    QCOMPARE(third.name, QStringLiteral("chosen.txt"));
    Offer fourth = use(cancel);
    QCOMPARE(fourth.filter, QStringLiteral("Any file (*)"));
    QCOMPARE(fourth.name, QStringLiteral("chosen.txt"));
    QCOMPARE(runs, 0);
}

void MainWindowTest::localeChangeReloadsRegionalSettings() {
    RegionalSettings odd;
    odd.DecimalMark = "#";
    odd.DatePicture = "yyyy";
    ScopedRegionalSettings guard(odd);
    QCOMPARE(CurrentRegionalSettings().DecimalMark, std::string("#"));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QVERIFY(CurrentRegionalSettings().DecimalMark != "#");
    QVERIFY(CurrentRegionalSettings().DatePicture != "yyyy");
}

void MainWindowTest::exitClosesTheWindow() {
    // The program ends when its last window closes; the main window is that window, as the
    // others are its own and hidden.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QVERIFY(m_form->testAttribute(Qt::WA_QuitOnClose));
    m_form->Exit1->trigger();
    QVERIFY(!m_form->isVisible());
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows)
        QVERIFY2(!window->isVisible() || window->parentWidget(), qPrintable(window->objectName()));
}

} // namespace rodozez

QTEST_MAIN(rodozez::MainWindowTest)
#include "main_window_test.moc"
