// The summary window driven as a user drives it: Log > Summary, the file dialog for several logs,
// the range, zone and grouping, the table against the core's own figures, the chart's tool tip,
// copying rows, and Save as CSV against the command line's bytes. The test runs with the system
// zone set to Asia/Tokyo (nine hours ahead of UTC, no daylight saving), so that the zone choice
// moves the days.
#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "date_time_picker.h"
#include "load_first_last_date.h"
#include "main_window.h"
#include "modal.h"
#ifdef RODOZEZ_ARCHIVE
#include "archive_summary.h"
#include "collector.h"
#endif
#include "rate_percentile.h"
#include "regional_settings.h"
#include "summary.h"
#include "summary_chart.h"
#include "summary_formats.h"
#include "summary_job.h"
#include "summary_model.h"
#include "summary_window.h"
#include "system_regional_settings.h"
#include "zone_calendar.h"

namespace rodozez {

using test::TypeFileName;
using test::WhenModalShows;

namespace {

// An MRTG-like log: its first line, then `count` entries `step` seconds apart from `newest`
// back, with rates that change from entry to entry; the maxima `maxFactor` times the rates.
QByteArray MakeLog(std::int64_t newest, std::int64_t step, int count, std::int64_t in,
                   std::int64_t out, int maxFactor = 1) {
    QByteArray text = QByteArray::number(newest) + " 123456 654321\n";
    for (int i = 0; i < count; ++i) {
        const std::int64_t inRate = in + 7 * i;
        const std::int64_t outRate = out + 3 * i;
        text += QByteArray::number(newest - i * step) + ' ' + QByteArray::number(inRate) + ' ' +
                QByteArray::number(outRate) + ' ' + QByteArray::number(inRate * maxFactor) + ' ' +
                QByteArray::number(outRate * maxFactor) + '\n';
    }
    return text;
}

std::int64_t Utc(int year, int month, int day, int hour = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// What `rodozez-sum --summary --format csv --percentile 95` prints for the window's billing
// choices, and its exit status (-1 when it did not finish).
struct CommandLineRun {
    int exitCode = -1;
    QByteArray output;
};
CommandLineRun BillFromCommandLine(const QStringList& paths, const QString& zone, QDate from,
                                   QDate to, SummaryBy by, int billingDay, bool combine,
                                   const QString& archive = {}) {
    static const char* const kByNames[] = {"day", "month", "", "hour", "week", "year"};
    QStringList arguments{QStringLiteral("--summary"),
                          QStringLiteral("--format"),
                          QStringLiteral("csv"),
                          QStringLiteral("--tz"),
                          zone,
                          QStringLiteral("--start"),
                          from.toString(Qt::ISODate),
                          QStringLiteral("--end"),
                          to.toString(Qt::ISODate),
                          QStringLiteral("--percentile"),
                          QStringLiteral("95"),
                          QStringLiteral("--by"),
                          QString::fromLatin1(kByNames[static_cast<int>(by)])};
    if (billingDay != 1)
        arguments << QStringLiteral("--billing-day") << QString::number(billingDay);
    if (combine)
        arguments << QStringLiteral("--combine") << BillName();
    if (!archive.isEmpty())
        arguments << QStringLiteral("--archive") << archive;
    QProcess sum;
    sum.start(QStringLiteral(RODOZEZ_SUM), arguments + paths);
    CommandLineRun run;
    if (sum.waitForFinished(20000))
        run.exitCode = sum.exitCode();
    run.output = sum.readAllStandardOutput();
    return run;
}

// A table row's plain values.
struct RowValues {
    std::int64_t start;
    std::int64_t in;
    std::int64_t out;
    QString log;
};

} // namespace

class SummaryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textRules();
    void hourNamesCarryNoSeconds_data();
    void hourNamesCarryNoSeconds();
    void opensSeveralLogsOverTheDaysTheyCover();
    void rangeStartsNoEarlierThanTheLogs();
    void firstViewShowsEveryLogsNewestMonth();
    void openedViewIsTheSumOverItsDays_data();
    void openedViewIsTheSumOverItsDays();
    void cancellingTheDialogOpensNothing();
    void opensALogEndingAtMidnightOnItsLastMonth();
    void supersededSumReadsNoFurtherLog();
    void typesADateWithItsSeparators_data();
    void typesADateWithItsSeparators();
    void keysOpenTheCalendar_data();
    void keysOpenTheCalendar();
    void tableHoldsTheCoresFiguresByDay();
    void zoneMovesTheRowsToItsDays();
    void anyZoneIsFoundByPartOfItsName();
    void billingFiguresAreTheCommandLines_data();
    void billingFiguresAreTheCommandLines();
    void saveAsCsvWritesTheCommandLinesBytes_data();
    void saveAsCsvWritesTheCommandLinesBytes();
    void missingLogIsListedBesideTheOthersResults();
    void missingLogTypedIntoTheDialogIsListed();
    void sortsKeepingTotalsLastAndCopiesRows();
    void chartNamesTheFigureUnderThePointer();
    void chartStacksOnlyThePeriodsALogHas();
    void keepsItsSizeAndPlace();
    void statusTextIsShownWhole_data();
    void statusTextIsShownWhole();
    void everyColumnFitsWithSeveralLogs_data();
    void everyColumnFitsWithSeveralLogs();
    void newResultsShowFromTheTop();
    void logKeepsItsColourWhenAnotherFails();
    void keysSaveAndCloseAndTabLeavesTheTable();
    void controlsHaveAccessibleNames();
    void legendNamesTwelveLogsInColoursApart();
    void savesTheChartAsPngAndSvg();
    void droppedLogsOpenInEitherWindow();
    void choicesAreKeptAcrossARestart();
    void printsTheChartToAPdf();
    void billingViewHoldsTheCoresFigures_data();
    void billingViewHoldsTheCoresFigures();
    void coarsePercentileSaysWhyInItsToolTip();
    void ratesSpeakTheUsersDecimalMark();
    void billingDayIsOnlyForMonths();
    void billingChoicesAreKeptAcrossARestart();

private:
    // Log > Summary with `paths` typed into the file dialog (cancelled when empty); waits for
    // the results when `paths` is not empty.
    void SummaryFromMenu(const QStringList& paths);
    // Sets the range, zone ("UTC" or "local") and grouping as a user would, and waits for the sum.
    void Choose(QDate from, QDate to, const QString& zone, SummaryBy by);
    // Types part of a zone's name into the zone box and picks it from the list, as a user would.
    void ChooseZone(const QString& zone);
    // The file dialog of the Archive button, `path` typed into it.
    void ChooseArchive(const QString& path);
    void WaitForResults();
    QString WriteLog(const QString& name, const QByteArray& bytes) const;
    std::vector<RowValues> TableRows() const;
    TSummaryWindow* Window() const { return m_form->SummaryWindow; }
    void StartProgram() {
        m_form = std::make_unique<TForm1>(QStringLiteral("Rodozez"));
        m_form->SetDateRangeDialog(new TLoadFirstLastDate(m_form.get()));
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    std::unique_ptr<TForm1> m_form;
    QTemporaryDir m_folder;
    QString m_logA;
    QString m_logB;
    bool m_dialogMet = false;
};

void SummaryWindowTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(m_folder.isValid());
    // The choices the window keeps go to a folder of the test's own, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope,
                           m_folder.filePath(QStringLiteral("settings")));
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Tokyo"));
}

void SummaryWindowTest::init() {
    // A: every 3 hours from 2026-03-03 12:00 UTC back to 2026-02-26 15:00.
    m_logA = WriteLog(QStringLiteral("router-a.log"),
                      MakeLog(Utc(2026, 3, 3, 12), 3 * 3600, 40, 1000, 2000));
    // B: every half hour from 2026-03-02 06:00 UTC back to 2026-02-28 04:30: it leaves most
    // of 2026-03-02 uncovered.
    m_logB = WriteLog(QStringLiteral("router b, port 2.log"),
                      MakeLog(Utc(2026, 3, 2, 6), 1800, 100, 50000, 70000));
    QVERIFY(!m_logA.isEmpty() && !m_logB.isEmpty());
    // Each test starts as a first run.
    QSettings(QStringLiteral("Rodozez"), QStringLiteral("rodozez")).clear();
    StartProgram();
    m_dialogMet = false;
}

void SummaryWindowTest::cleanup() {
    m_form.reset();
}

QString SummaryWindowTest::WriteLog(const QString& name, const QByteArray& bytes) const {
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void SummaryWindowTest::SummaryFromMenu(const QStringList& paths) {
    bool* met = &m_dialogMet;
    WhenModalShows<QFileDialog>([=](QFileDialog* dialog) {
        *met = true;
        if (paths.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // Several names go into the name box in double quotes, as the dialog writes them.
        QStringList quoted;
        for (const QString& path : paths)
            quoted << u'"' + path + u'"';
        TypeFileName(dialog, quoted.join(u' '));
    });
    // The summary window, when open, may hold the activation; the user clicks the main one.
    QVERIFY(test::KeepActive(m_form.get()));
    QTest::keyClick(m_form.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(m_form->Log1->isVisible());
    QTest::keyClick(m_form->Log1, Qt::Key_S);
    QVERIFY(m_dialogMet);
    if (!paths.isEmpty()) {
        QVERIFY(Window());
        WaitForResults();
    }
}

void SummaryWindowTest::WaitForResults() {
    QTRY_VERIFY(!Window()->IsComputing());
    QVERIFY(Window()->Outcome());
}

void SummaryWindowTest::Choose(QDate from, QDate to, const QString& zone, SummaryBy by) {
    TSummaryWindow* window = Window();
    window->FromDate->setDate(from);
    window->ToDate->setDate(to);
    // The zone box from the keyboard: UTC first, the system's zone next.
    while (window->ZoneBox->currentIndex() > 0)
        QTest::keyClick(window->ZoneBox, Qt::Key_Up);
    if (zone == QStringLiteral("local"))
        QTest::keyClick(window->ZoneBox, Qt::Key_Down);
    // Hour, Day, Week, Month, Year, Whole range: down from the first to the one wanted.
    QTest::keyClick(window->ByBox, Qt::Key_Home);
    for (int i = 0;
         i < window->ByBox->count() && window->ByBox->currentData().toInt() != static_cast<int>(by);
         ++i)
        QTest::keyClick(window->ByBox, Qt::Key_Down);
    QCOMPARE(window->ZoneBox->currentData().toString(), zone);
    QCOMPARE(window->ByBox->currentData().toInt(), static_cast<int>(by));
    WaitForResults();
}

void SummaryWindowTest::ChooseZone(const QString& zone) {
    TSummaryWindow* window = Window();
    QVERIFY(test::KeepActive(window));
    QTest::keyClick(window, Qt::Key_Z, Qt::AltModifier);
    QTRY_VERIFY(window->ZoneBox->hasFocus());
    QLineEdit* edit = window->ZoneBox->lineEdit();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, zone);
    QAbstractItemView* popup = window->ZoneBox->completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    int row = 0;
    while (row < popup->model()->rowCount() &&
           popup->model()->index(row, 0).data().toString() != zone)
        ++row;
    QVERIFY(row < popup->model()->rowCount());
    for (int i = 0; i <= row; ++i)
        QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_COMPARE(window->ZoneBox->currentData().toString(), zone);
    WaitForResults();
}

void SummaryWindowTest::ChooseArchive(const QString& path) {
    bool* met = &m_dialogMet;
    *met = false;
    WhenModalShows<QFileDialog>([=](QFileDialog* dialog) {
        *met = dialog->objectName() == QStringLiteral("ArchiveDialog");
        TypeFileName(dialog, path);
    });
    QTest::mouseClick(Window()->ArchiveButton, Qt::LeftButton);
    QVERIFY(m_dialogMet);
}

// Whether `image` has a pixel of `colour`.
bool HasColour(const QImage& image, const QColor& colour) {
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == wanted)
                return true;
        }
    }
    return false;
}

std::vector<RowValues> SummaryWindowTest::TableRows() const {
    const QAbstractItemModel* model = Window()->Grid->model();
    std::vector<RowValues> rows;
    for (int row = 0; row + 1 < model->rowCount(); ++row) { // the last is the totals row
        const auto value = [&](int column) {
            return model->index(row, column).data(SummaryModel::SortRole).toLongLong();
        };
        rows.push_back({value(SummaryModel::PeriodColumn), value(SummaryModel::InColumn),
                        value(SummaryModel::OutColumn),
                        model->index(row, SummaryModel::LogColumn).data().toString()});
    }
    return rows;
}

void SummaryWindowTest::textRules() {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    QCOMPARE(BytesText(us, 1610612736), QStringLiteral("1,610,612,736 (1.50 GiB)"));
    QCOMPARE(BytesText(de, 1536), QStringLiteral("1.536 (1,50 KiB)"));
    QCOMPARE(BytesText(us, 0), QStringLiteral("0 (0 bytes)"));
    QCOMPARE(BytesText(us, std::nullopt), QStringLiteral("too large"));

    QCOMPARE(CoveredShareText(us, 86400, 86400), QStringLiteral("100%"));
    QCOMPARE(CoveredShareText(us, 86399, 86400), QStringLiteral("99.9%"));
    QCOMPARE(CoveredShareText(de, 43200, 86400), QStringLiteral("50,0%"));
    QCOMPARE(CoveredShareText(us, 1, 86400), QStringLiteral("0.0%"));
    QCOMPARE(CoveredShareText(us, 0, 86400), QStringLiteral("0%"));

    QCOMPARE(DateFormatWithoutYear(QStringLiteral("M/d/yy")), QStringLiteral("M/d"));
    QCOMPARE(DateFormatWithoutYear(QStringLiteral("dd.MM.yy")), QStringLiteral("dd.MM"));
    QCOMPARE(DateFormatWithoutYear(QStringLiteral("yyyy-MM-dd")), QStringLiteral("MM-dd"));
    QCOMPARE(DateFormatWithoutYear(QStringLiteral("d MMM")), QStringLiteral("d MMM"));

    QCOMPARE(TimeFormatWithoutSeconds(QStringLiteral("HH:mm:ss")), QStringLiteral("HH:mm"));
    QCOMPARE(TimeFormatWithoutSeconds(QStringLiteral("h:mm:ss AP")), QStringLiteral("h:mm AP"));
    QCOMPARE(TimeFormatWithoutSeconds(QStringLiteral("H.mm.ss t")), QStringLiteral("H.mm t"));
    QCOMPARE(TimeFormatWithoutSeconds(QStringLiteral("h:mm AP")), QStringLiteral("h:mm AP"));
    // Quoted text is no field, even where it holds an "s".
    QCOMPARE(TimeFormatWithoutSeconds(QStringLiteral("HH 'hours' mm")),
             QStringLiteral("HH 'hours' mm"));

    const QTimeZone tokyo("Asia/Tokyo");
    const QTimeZone berlin("Europe/Berlin");
    const std::int64_t day = DayStartSeconds(QDate(2026, 3, 1), tokyo);
    QCOMPARE(PeriodName(us, tokyo, SummaryBy::Day, day, day + 86400), QStringLiteral("Sun 3/1/26"));
    QCOMPARE(PeriodAxisName(us, tokyo, SummaryBy::Day, day, day + 86400), QStringLiteral("3/1"));
    // Where the chart's days span years, each names its year.
    QCOMPARE(PeriodAxisName(us, tokyo, SummaryBy::Day, day, day + 86400, true),
             QStringLiteral("3/1/26"));
    // A month of 31 days, one of them 23 hours long.
    const std::int64_t march = DayStartSeconds(QDate(2026, 3, 1), berlin);
    const std::int64_t april = DayStartSeconds(QDate(2026, 4, 1), berlin);
    QCOMPARE(april - march, 31 * 86400 - 3600);
    QCOMPARE(PeriodName(us, berlin, SummaryBy::Month, march, april), QStringLiteral("March 2026"));
    QCOMPARE(PeriodAxisName(us, berlin, SummaryBy::Month, march, april),
             QStringLiteral("Mar 2026"));
    // A month cut by the range, and the whole range, name their first and last day.
    QCOMPARE(PeriodName(us, berlin, SummaryBy::Month, march, march + 86400 * 10),
             QStringLiteral("3/1 \u2013 3/10/26"));
    QCOMPARE(PeriodName(us, berlin, SummaryBy::WholeRange, march, april),
             QStringLiteral("3/1 \u2013 3/31/26"));
    // Across a new year, each day names its year.
    QCOMPARE(PeriodName(us, berlin, SummaryBy::WholeRange,
                        DayStartSeconds(QDate(2026, 12, 15), berlin),
                        DayStartSeconds(QDate(2027, 1, 15), berlin)),
             QStringLiteral("12/15/26 \u2013 1/14/27"));
    QCOMPARE(PeriodName(QLocale::c(), berlin, SummaryBy::Month, march, march + 86400 * 10),
             QStringLiteral("1 Mar \u2013 10 Mar 2026"));

    const ByteAxis bytes = ByteAxisFor(900, 5);
    QCOMPARE(bytes.unitName, QStringLiteral("B"));
    QCOMPARE(bytes.step, 200.0);
    QCOMPARE(bytes.top, 1000.0);
    const ByteAxis gib = ByteAxisFor(3.3 * 1024 * 1024 * 1024, 5);
    QCOMPARE(gib.unitName, QStringLiteral("GiB"));
    QCOMPARE(gib.step, 1.0);
    QCOMPARE(gib.top, 4.0);
    const ByteAxis small = ByteAxisFor(1.2 * 1024, 5);
    QCOMPARE(small.unitName, QStringLiteral("KiB"));
    QCOMPARE(small.step, 0.5);
    QCOMPARE(small.decimals, 1);
}

void SummaryWindowTest::hourNamesCarryNoSeconds_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("row");
    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The C locale's short time format has seconds; the hours keep its 24-hour style.
    QTest::newRow("C 02:00") << c << 2 << QStringLiteral("02:00")
                             << QStringLiteral("Sun 1 Nov 2026 02:00 UTC");
    QTest::newRow("C 14:00") << c << 14 << QStringLiteral("14:00")
                             << QStringLiteral("Sun 1 Nov 2026 14:00 UTC");
    QTest::newRow("de_DE") << de << 14 << QStringLiteral("14:00")
                           << QStringLiteral("So. 01.11.26 14:00 UTC");
    QTest::newRow("en_US") << us << 14 << QStringLiteral("2:00 PM")
                           << QStringLiteral("Sun 11/1/26 2:00 PM UTC");
}

void SummaryWindowTest::hourNamesCarryNoSeconds() {
    QFETCH(QLocale, locale);
    QFETCH(int, hour);
    QFETCH(QString, axis);
    QFETCH(QString, row);
    const QTimeZone utc = QTimeZone::utc();
    const std::int64_t start = Utc(2026, 11, 1, hour);
    QCOMPARE(PeriodAxisName(locale, utc, SummaryBy::Hour, start, start + 3600), axis);
    QCOMPARE(PeriodName(locale, utc, SummaryBy::Hour, start, start + 3600), row);
}

void SummaryWindowTest::opensSeveralLogsOverTheDaysTheyCover() {
    SummaryFromMenu({m_logA, m_logB});
    TSummaryWindow* window = Window();
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), static_cast<QWidget*>(m_form.get()));
    // The month of the newest covered day up to that day, in UTC, by day.
    QCOMPARE(window->FromDate->date(), QDate(2026, 3, 1));
    QCOMPARE(window->ToDate->date(), QDate(2026, 3, 3));
    QCOMPARE(window->ZoneBox->currentData().toString(), QStringLiteral("UTC"));
    QCOMPARE(window->ByBox->currentText(), QStringLiteral("Day"));
    const QAbstractItemModel* model = window->Grid->model();
    // Three days of two logs and their sum, and the totals.
    QCOMPARE(model->rowCount(), 3 * 3 + 1);
    QCOMPARE(model->index(0, SummaryModel::PeriodColumn).data().toString(),
             QStringLiteral("Sun 3/1/26"));
    QCOMPARE(model->index(2, SummaryModel::LogColumn).data().toString(),
             QStringLiteral("All logs"));
    QCOMPARE(model->index(8, SummaryModel::PeriodColumn).data().toString(),
             QStringLiteral("Tue 3/3/26"));
    QCOMPARE(model->index(9, SummaryModel::PeriodColumn).data().toString(),
             QStringLiteral("Total"));
    QVERIFY(!window->Grid->isColumnHidden(SummaryModel::LogColumn));
    QVERIFY(window->ErrorList->isHidden());
    QVERIFY(window->SaveButton->isEnabled());

    // To before From: nothing to sum, and the window says why.
    Choose(QDate(2026, 3, 2), QDate(2026, 3, 1), QStringLiteral("UTC"), SummaryBy::Day);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(window->StatusLabel->text(), QStringLiteral("The range is empty: To is before From."));
}

void SummaryWindowTest::rangeStartsNoEarlierThanTheLogs() {
    // B alone: from 2026-02-28 04:30 to 2026-03-02 06:00 UTC, in the system's zone (Tokyo)
    // from 2026-02-28 13:30 to 2026-03-02 15:00.
    SummaryFromMenu({m_logB});
    QCOMPARE(Window()->FromDate->date(), QDate(2026, 3, 1));
    QCOMPARE(Window()->ToDate->date(), QDate(2026, 3, 2));
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("local"), SummaryBy::Day);
    const QString c = WriteLog(QStringLiteral("c.log"), MakeLog(Utc(2026, 3, 20), 3600, 100, 1, 1));
    SummaryFromMenu({c});
    // The zone chosen stays. C runs from 2026-03-15 21:00 UTC (06:00 on the 16th in Tokyo) to
    // 2026-03-20 00:00 UTC (09:00 in Tokyo): its month starts before it does.
    QCOMPARE(Window()->FromDate->date(), QDate(2026, 3, 16));
    QCOMPARE(Window()->ToDate->date(), QDate(2026, 3, 20));
    QCOMPARE(Window()->ZoneBox->currentData().toString(), QStringLiteral("local"));
}

void SummaryWindowTest::firstViewShowsEveryLogsNewestMonth() {
    // C stops in February, A goes on into March: the view holds C's last month too.
    const QString c =
        WriteLog(QStringLiteral("c.log"), MakeLog(Utc(2026, 2, 20), 3600, 24 * 30, 1000, 1000));
    SummaryFromMenu({m_logA, c});
    QCOMPARE(Window()->FromDate->date(), QDate(2026, 2, 1));
    QCOMPARE(Window()->ToDate->date(), QDate(2026, 3, 3));
    bool cInView = false;
    for (const RowValues& row : TableRows())
        cInView = cInView || (row.log == QStringLiteral("c.log") && row.in > 0);
    QVERIFY(cInView);
    QCOMPARE(Window()->Outcome()->combined.periods.size(), std::size_t{31});
}

void SummaryWindowTest::openedViewIsTheSumOverItsDays_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
}

void SummaryWindowTest::openedViewIsTheSumOverItsDays() {
    // Opening reads the logs once by day, for their days and the view: the view must be what a
    // sum over its days gives, empty days and a failed log included.
    QFETCH(QByteArray, zone);
    SummaryRequest request;
    request.paths = {m_logA, m_folder.filePath(QStringLiteral("missing.log")), m_logB};
    request.zone = QTimeZone(zone);
    const std::atomic<bool> running{false};
    const OpenedLogs opened = SummarizeOpenedLogs(request, running);
    const SummaryOutcome& view = opened.outcome;
    QVERIFY(view.request.range.start && view.request.range.end);
    QCOMPARE(view.request.range.start,
             std::optional<std::int64_t>(DayStartSeconds(QDate(2026, 3, 1), request.zone)));
    const SummaryOutcome direct = SummarizeLogs(view.request, running);
    QCOMPARE(view.logs.size(), direct.logs.size());
    for (std::size_t i = 0; i < view.logs.size(); ++i) {
        QCOMPARE(view.logs[i].error, direct.logs[i].error);
        QVERIFY(view.logs[i].rows == direct.logs[i].rows);
    }
    QVERIFY(!view.logs[0].rows.empty());
    QCOMPARE(view.combined.periods.size(), direct.combined.periods.size());
    for (std::size_t p = 0; p < view.combined.periods.size(); ++p) {
        const CombinedRow& got = view.combined.periods[p];
        const CombinedRow& want = direct.combined.periods[p];
        QCOMPARE(got.start, want.start);
        QCOMPARE(got.end, want.end);
        QCOMPARE(got.in.ToInt64(), want.in.ToInt64());
        QCOMPARE(got.out.ToInt64(), want.out.ToInt64());
        QCOMPARE(got.covered.ToInt64(), want.covered.ToInt64());
    }
    QCOMPARE(view.combined.overall.both.ToInt64(), direct.combined.overall.both.ToInt64());
}

void SummaryWindowTest::cancellingTheDialogOpensNothing() {
    SummaryFromMenu({});
    QTest::qWait(50);
    QVERIFY(!Window() || !Window()->isVisible());
}

void SummaryWindowTest::opensALogEndingAtMidnightOnItsLastMonth() {
    // Newest entry at 2026-04-01 00:00 UTC, the zone the window opens in: the entry counts for
    // 31 March, and 1 April holds no second of the log.
    const QString d = WriteLog(QStringLiteral("d.log"), MakeLog(Utc(2026, 4, 1), 3600, 100, 1, 1));
    SummaryFromMenu({d});
    QCOMPARE(Window()->ZoneBox->currentData().toString(), QStringLiteral("UTC"));
    QCOMPARE(Window()->FromDate->date(), QDate(2026, 3, 27));
    QCOMPARE(Window()->ToDate->date(), QDate(2026, 3, 31));
    QVERIFY(Window()->Grid->model()->rowCount() > 0);
}

void SummaryWindowTest::supersededSumReadsNoFurtherLog() {
    // A sum whose results nobody will look at any more must not go on reading logs: with the
    // cancel set before it starts, no log is read (a missing one would otherwise give its error).
    SummaryRequest request;
    request.paths = {m_logA, m_folder.filePath(QStringLiteral("missing.log")), m_logB};
    request.range = WholeDays(QDate(2026, 3, 1), QDate(2026, 3, 3), QTimeZone::utc());
    const std::atomic<bool> cancelled{true};
    QCOMPARE(SummarizeLogs(request, cancelled).logs.size(), std::size_t{0});
    const std::atomic<bool> running{false};
    const SummaryOutcome whole = SummarizeLogs(request, running);
    QCOMPARE(whole.logs.size(), std::size_t{3});
    QVERIFY(!whole.logs[1].error.isEmpty());
    QCOMPARE(whole.combined.periods.size(), std::size_t{3}); // three days, both logs in them
}

void SummaryWindowTest::typesADateWithItsSeparators_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("from"); // typed into From, or else into To
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("C From, month complete") << c << true << "5/3/2001" << QDate(2001, 5, 3);
    QTest::newRow("C From, leading zeros") << c << true << "03/05/2026" << QDate(2026, 3, 5);
    QTest::newRow("C From, month open") << c << true << "1/5/2026" << QDate(2026, 1, 5);
    QTest::newRow("C To, two-digit month") << c << false << "12/5/2026" << QDate(2026, 12, 5);
    QTest::newRow("C To, month and day complete")
        << c << false << "11/24/2026" << QDate(2026, 11, 24);
    QTest::newRow("de_DE From, leading zeros") << de << true << "05.03.2026" << QDate(2026, 3, 5);
    QTest::newRow("de_DE To, short") << de << false << "5.3.2026" << QDate(2026, 3, 5);
}

void SummaryWindowTest::typesADateWithItsSeparators() {
    QFETCH(QLocale, locale);
    QFETCH(bool, from);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    ScopedRegionalSettings settings(ReadRegionalSettings(QtRegionalSource(locale)));
    SummaryFromMenu({m_logA});
    TSummaryWindow* window = Window();
    QDateEdit* typedInto = from ? window->FromDate : window->ToDate;
    QDateEdit* other = from ? window->ToDate : window->FromDate;
    const QDate otherBefore = other->date();
    // As a person reaches the picker: its label's mnemonic selects its first field.
    QVERIFY(test::KeepActive(window));
    QTest::keyClick(window, from ? Qt::Key_F : Qt::Key_T, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(typedInto));
    QTest::keyClicks(typedInto, typed);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(typedInto));
    QCOMPARE(typedInto->date(), date);
    QCOMPARE(other->date(), otherBefore);
    WaitForResults();
}

void SummaryWindowTest::keysOpenTheCalendar_data() {
    QTest::addColumn<bool>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("From, F4") << true << int(Qt::Key_F4) << int(Qt::NoModifier);
    QTest::newRow("From, Alt+Down") << true << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("To, Alt+Down") << false << int(Qt::Key_Down) << int(Qt::AltModifier);
}

void SummaryWindowTest::keysOpenTheCalendar() {
    QFETCH(bool, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    SummaryFromMenu({m_logA});
    QDateEdit* picker = from ? Window()->FromDate : Window()->ToDate;
    const QDate before = picker->date();
    QVERIFY(test::KeepActive(Window()));
    QTest::keyClick(Window(), from ? Qt::Key_F : Qt::Key_T, Qt::AltModifier);
    QCalendarWidget* calendar = picker->calendarWidget();
    QVERIFY(calendar);
    QTest::keyClick(picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(picker->date(), before);
    QCOMPARE(calendar->selectedDate(), before);
    QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(picker->date(), before);
}

void SummaryWindowTest::tableHoldsTheCoresFiguresByDay() {
    SummaryFromMenu({m_logA, m_logB});
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("UTC"), SummaryBy::Day);

    const SummaryRange range{Utc(2026, 3, 1), Utc(2026, 3, 3)};
    const ZoneCalendar days(QTimeZone::utc(), CalendarUnit::Day);
    const std::vector<PeriodTotals> a = SummarizeLog(Utf8(m_logA), range, days);
    const std::vector<PeriodTotals> b = SummarizeLog(Utf8(m_logB), range, days);
    QCOMPARE(a.size(), std::size_t{2});
    QCOMPARE(b.size(), std::size_t{2});
    QVERIFY(b[1].coveredSeconds < 86400); // B stops at 06:00 on the second day

    const QAbstractItemModel* model = Window()->Grid->model();
    QCOMPARE(model->rowCount(), 7);
    // Day by day, the logs in the order they were chosen, then all logs' sum for the day.
    const PeriodTotals sum0{a[0].start, a[0].end, a[0].inBytes + b[0].inBytes,
                            a[0].outBytes + b[0].outBytes,
                            a[0].coveredSeconds + b[0].coveredSeconds};
    const PeriodTotals sum1{a[1].start, a[1].end, a[1].inBytes + b[1].inBytes,
                            a[1].outBytes + b[1].outBytes,
                            a[1].coveredSeconds + b[1].coveredSeconds};
    const PeriodTotals* want[] = {&a[0], &b[0], &sum0, &a[1], &b[1], &sum1};
    const QLocale locale;
    std::int64_t inSum = 0;
    std::int64_t outSum = 0;
    for (int row = 0; row < 6; ++row) {
        const PeriodTotals& totals = *want[row];
        const bool all = row % 3 == 2;
        const auto cell = [&](int column, int role = Qt::DisplayRole) {
            return model->index(row, column).data(role);
        };
        QCOMPARE(cell(SummaryModel::PeriodColumn, SummaryModel::SortRole).toLongLong(),
                 totals.start);
        QCOMPARE(cell(SummaryModel::PeriodColumn).toString(),
                 row < 3 ? QStringLiteral("Sun 3/1/26") : QStringLiteral("Mon 3/2/26"));
        QCOMPARE(
            cell(SummaryModel::LogColumn).toString(),
            QStringList({QStringLiteral("router-a.log"), QStringLiteral("router b, port 2.log"),
                         QStringLiteral("All logs")})[row % 3]);
        QCOMPARE(cell(SummaryModel::PeriodColumn, SummaryModel::AllLogsRowRole).toBool(), all);
        QCOMPARE(cell(SummaryModel::InColumn).toString(), BytesText(locale, totals.inBytes));
        QCOMPARE(cell(SummaryModel::OutColumn).toString(), BytesText(locale, totals.outBytes));
        QCOMPARE(cell(SummaryModel::SumColumn).toString(),
                 BytesText(locale, totals.inBytes + totals.outBytes));
        // The sum's share is of both logs' days.
        QCOMPARE(cell(SummaryModel::CoveredColumn).toString(),
                 CoveredShareText(locale, totals.coveredSeconds, all ? 2 * 86400 : 86400));
        if (!all) {
            inSum += totals.inBytes;
            outSum += totals.outBytes;
        }
    }
    QCOMPARE(model->index(4, SummaryModel::CoveredColumn).data().toString(),
             QStringLiteral("25.0%"));
    QCOMPARE(model->index(5, SummaryModel::CoveredColumn).data().toString(),
             QStringLiteral("62.5%"));
    QCOMPARE(model->index(6, SummaryModel::InColumn).data().toString(), BytesText(locale, inSum));
    QCOMPARE(model->index(6, SummaryModel::OutColumn).data().toString(), BytesText(locale, outSum));
    QCOMPARE(model->index(6, SummaryModel::CoveredColumn).data().toString(),
             QStringLiteral("81.2%")); // 3.25 of 4 log-days
}

void SummaryWindowTest::zoneMovesTheRowsToItsDays() {
    SummaryFromMenu({m_logA});
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("UTC"), SummaryBy::Day);
    std::vector<RowValues> rows = TableRows();
    QCOMPARE(rows.size(), std::size_t{2});
    QCOMPARE(rows[0].start, Utc(2026, 3, 1));
    QCOMPARE(rows[1].start, Utc(2026, 3, 2));
    QVERIFY(Window()->Grid->isColumnHidden(SummaryModel::LogColumn)); // one log

    // The same dates in Tokyo begin nine hours earlier, and hold other entries.
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("local"), SummaryBy::Day);
    const QTimeZone tokyo("Asia/Tokyo");
    const std::vector<PeriodTotals> want =
        SummarizeLog(Utf8(m_logA), WholeDays(QDate(2026, 3, 1), QDate(2026, 3, 2), tokyo),
                     ZoneCalendar(tokyo, CalendarUnit::Day));
    rows = TableRows();
    QCOMPARE(rows.size(), std::size_t{2});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].start, Utc(2026, 3, 1 + static_cast<int>(i)) - 9 * 3600);
        QCOMPARE(rows[i].start, want[i].start);
        QCOMPARE(rows[i].in, want[i].inBytes);
        QCOMPARE(rows[i].out, want[i].outBytes);
    }
    QVERIFY(rows[0].in != 0);
    QCOMPARE(Window()->Grid->model()->index(0, SummaryModel::PeriodColumn).data().toString(),
             QStringLiteral("Sun 3/1/26"));
}

void SummaryWindowTest::saveAsCsvWritesTheCommandLinesBytes_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("by");
    QTest::addColumn<QStringList>("byArguments");
    QTest::newRow("UTC by day") << "UTC" << int(SummaryBy::Day) << QStringList{"--by", "day"};
    QTest::newRow("Tokyo by month")
        << "local" << int(SummaryBy::Month) << QStringList{"--by", "month"};
    QTest::newRow("Tokyo, whole range") << "local" << int(SummaryBy::WholeRange) << QStringList{};
}

void SummaryWindowTest::saveAsCsvWritesTheCommandLinesBytes() {
    QFETCH(QString, zone);
    QFETCH(int, by);
    QFETCH(QStringList, byArguments);
    SummaryFromMenu({m_logA, m_logB});
    Choose(QDate(2026, 2, 27), QDate(2026, 3, 2), zone, static_cast<SummaryBy>(by));

    const QString csvPath = m_folder.filePath(QStringLiteral("summary.csv"));
    QFile::remove(csvPath);
    WhenModalShows<QFileDialog>([csvPath](QFileDialog* dialog) { TypeFileName(dialog, csvPath); });
    QTest::mouseClick(Window()->SaveButton, Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(csvPath));
    QFile saved(csvPath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray csv = saved.readAll();

    QProcess sum;
    sum.start(QStringLiteral(RODOZEZ_SUM),
              QStringList{"--summary", "--format", "csv", "--tz", zone, "--start", "2026-02-27",
                          "--end", "2026-03-02"} +
                  byArguments + QStringList{m_logA, m_logB});
    QVERIFY(sum.waitForFinished(20000));
    QCOMPARE(sum.exitCode(), 0);
    QCOMPARE(csv, sum.readAllStandardOutput());
    QVERIFY(csv.startsWith("log,start,end,in_bytes,out_bytes,covered_seconds\n"));
}

void SummaryWindowTest::billingFiguresAreTheCommandLines_data() {
    QTest::addColumn<QStringList>("logs"); // "A", "B", "D"
    QTest::addColumn<int>("by");
    QTest::addColumn<int>("billingDay");
    QTest::addColumn<bool>("combine");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // D: every half hour from 2026-03-05 back over 45 days, so its entries are longer than a
    // sample and the bounds come from their maxima.
    QTest::newRow("billing day 31") << QStringList{"D"} << static_cast<int>(SummaryBy::Month) << 31
                                    << false << QDate(2026, 1, 15) << QDate(2026, 3, 5);
    QTest::newRow("two logs by day") << QStringList{"A", "B"} << static_cast<int>(SummaryBy::Day)
                                     << 1 << false << QDate(2026, 2, 27) << QDate(2026, 3, 3);
    QTest::newRow("combined bill") << QStringList{"A", "B", "D"} << static_cast<int>(SummaryBy::Day)
                                   << 1 << true << QDate(2026, 2, 27) << QDate(2026, 3, 3);
    QTest::newRow("combined bill by month")
        << QStringList{"A", "D"} << static_cast<int>(SummaryBy::Month) << 31 << true
        << QDate(2026, 1, 15) << QDate(2026, 3, 5);
}

void SummaryWindowTest::billingFiguresAreTheCommandLines() {
    // The window's job builds the summary's query as the command line does: the same figures,
    // written by the same CSV writer, byte for byte.
    QFETCH(QStringList, logs);
    QFETCH(int, by);
    QFETCH(int, billingDay);
    QFETCH(bool, combine);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const QString d =
        WriteLog(QStringLiteral("d.log"), MakeLog(Utc(2026, 3, 5), 1800, 48 * 45, 400000, 90000));
    QStringList paths;
    for (const QString& log : logs)
        paths << (log == QStringLiteral("A") ? m_logA : log == QStringLiteral("B") ? m_logB : d);
    SummaryRequest request;
    request.paths = paths;
    request.by = static_cast<SummaryBy>(by);
    request.range = WholeDays(from, to, QTimeZone::utc());
    request.billingDay = billingDay;
    request.percentile = Percentile::FromText("95");
    request.combine = combine;
    const std::atomic<bool> running{false};
    const SummaryOutcome outcome = SummarizeLogs(request, running);
    QCOMPARE(outcome.logs.size(), static_cast<std::size_t>(combine ? 1 : paths.size()));
    QVERIFY(!outcome.logs[0].percentiles.empty());

    const CommandLineRun sum = BillFromCommandLine(paths, QStringLiteral("UTC"), from, to,
                                                   static_cast<SummaryBy>(by), billingDay, combine);
    QCOMPARE(sum.exitCode, 0);
    const QByteArray want = sum.output;
    QVERIFY(want.contains("total_percentile_bps"));
    QCOMPARE(QByteArray::fromStdString(SummaryCsv(outcome)), want);
}

void SummaryWindowTest::anyZoneIsFoundByPartOfItsName() {
    SummaryFromMenu({m_logA});
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("UTC"), SummaryBy::Day);
    TSummaryWindow* window = Window();
    // Alt+Z, then part of the name typed over the zone shown, and the match picked from the list.
    QVERIFY(test::KeepActive(window));
    QTest::keyClick(window, Qt::Key_Z, Qt::AltModifier);
    QTRY_VERIFY(window->ZoneBox->hasFocus());
    QLineEdit* edit = window->ZoneBox->lineEdit();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("Europe/Ber"));
    QAbstractItemView* popup = window->ZoneBox->completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    QStringList offered;
    for (int row = 0; row < popup->model()->rowCount(); ++row)
        offered << popup->model()->index(row, 0).data().toString();
    QVERIFY2(offered.contains(QStringLiteral("Europe/Berlin")), qPrintable(offered.join(u' ')));
    const int berlinRow = static_cast<int>(offered.indexOf(QStringLiteral("Europe/Berlin")));
    for (int row = 0; row <= berlinRow; ++row)
        QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_COMPARE(window->ZoneBox->currentData().toString(), QStringLiteral("Europe/Berlin"));
    WaitForResults();
    QTRY_COMPARE(window->Outcome()->request.zone.id(), QByteArray("Europe/Berlin"));

    // Berlin's days, an hour ahead of UTC in March before the clocks change.
    const QTimeZone berlin("Europe/Berlin");
    const std::vector<PeriodTotals> want =
        SummarizeLog(Utf8(m_logA), WholeDays(QDate(2026, 3, 1), QDate(2026, 3, 2), berlin),
                     ZoneCalendar(berlin, CalendarUnit::Day));
    const std::vector<RowValues> rows = TableRows();
    QCOMPARE(rows.size(), want.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].start, Utc(2026, 3, 1 + static_cast<int>(i)) - 3600);
        QCOMPARE(rows[i].in, want[i].inBytes);
        QCOMPARE(rows[i].out, want[i].outBytes);
    }

    // A name that is no zone leaves the zone as it was.
    QVERIFY(test::KeepActive(window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("Nowhere/Atall"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(window->ZoneBox->currentText(), QStringLiteral("Europe/Berlin"));
    QCOMPARE(window->ZoneBox->currentData().toString(), QStringLiteral("Europe/Berlin"));
}

void SummaryWindowTest::missingLogIsListedBesideTheOthersResults() {
    SummaryFromMenu({m_logA, m_logB});
    QVERIFY(QFile::remove(m_logB)); // gone before the next sum
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("UTC"), SummaryBy::Day);

    QListWidget* errors = Window()->ErrorList;
    QVERIFY(errors->isVisible());
    QCOMPARE(errors->count(), 1);
    QCOMPARE(errors->item(0)->text(), m_logB + QStringLiteral(": File not found."));
    // A's rows are shown as they would be alone.
    const std::vector<PeriodTotals> want =
        SummarizeLog(Utf8(m_logA), {Utc(2026, 3, 1), Utc(2026, 3, 3)},
                     ZoneCalendar(QTimeZone::utc(), CalendarUnit::Day));
    const std::vector<RowValues> rows = TableRows();
    QCOMPARE(rows.size(), want.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].start, want[i].start);
        QCOMPARE(rows[i].in, want[i].inBytes);
        QCOMPARE(rows[i].log, QStringLiteral("router-a.log"));
    }

    // A bad number ends that log's summary with the report's message; the other is back.
    QVERIFY(!WriteLog(
                 QStringLiteral("router b, port 2.log"),
                 MakeLog(Utc(2026, 3, 2, 6), 1800, 100, 50000, 70000).replace(" 50000 ", " 5OOOO "))
                 .isEmpty());
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 3), QStringLiteral("UTC"), SummaryBy::Day);
    QCOMPARE(errors->count(), 1);
    QCOMPARE(errors->item(0)->text(),
             m_logB + QStringLiteral(": '5OOOO' is not a valid integer value."));
    QCOMPARE(TableRows().size(), std::size_t{3});
}

void SummaryWindowTest::missingLogTypedIntoTheDialogIsListed() {
    const QString folder = m_folder.path();
    bool* met = &m_dialogMet;
    WhenModalShows<QFileDialog>([=](QFileDialog* dialog) {
        *met = true;
        dialog->setDirectory(folder); // where the user has gone
        // Once the folder is listed, as a person sees it before typing: the list then selects
        // the typed names that are files, and Qt would take that selection for the answer.
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        (void)QTest::qWaitFor(
            [list] { return list && list->model()->rowCount(list->rootIndex()) > 2; });
        TypeFileName(dialog, QStringLiteral("\"router-a.log\" \"missing.log\""));
        // A dialog that refuses the names stays open: it is closed, and the test fails below.
        QTimer::singleShot(1000, dialog, &QDialog::reject);
    });
    // Qt's own word on a missing name would stop everything; it is answered, and fails below.
    WhenModalShows<QMessageBox>([](QMessageBox* box) { box->close(); }, test::Expect::MayShow);
    QVERIFY(test::KeepActive(m_form.get()));
    QTest::keyClick(m_form.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(m_form->Log1->isVisible());
    QTest::keyClick(m_form->Log1, Qt::Key_S);
    QVERIFY(m_dialogMet);
    QVERIFY(Window());
    QVERIFY(Window()->isVisible());
    WaitForResults();
    QListWidget* errors = Window()->ErrorList;
    QVERIFY(errors->isVisible());
    QCOMPARE(errors->count(), 1);
    QCOMPARE(errors->item(0)->text(), QDir(folder).filePath(QStringLiteral("missing.log")) +
                                          QStringLiteral(": File not found."));
    QCOMPARE(Window()->Outcome()->logs.size(), std::size_t{2});
    QCOMPARE(TableRows().size(), std::size_t{3}); // A's three days of March
}

void SummaryWindowTest::sortsKeepingTotalsLastAndCopiesRows() {
    SummaryFromMenu({m_logA, m_logB});
    Choose(QDate(2026, 2, 28), QDate(2026, 3, 2), QStringLiteral("UTC"), SummaryBy::Day);
    QTableView* grid = Window()->Grid;
    QHeaderView* header = grid->horizontalHeader();
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    for (int click = 0; click < 2; ++click) {
        clickHeader(SummaryModel::InColumn);
        const std::vector<RowValues> rows = TableRows();
        QCOMPARE(rows.size(), std::size_t{9}); // three days of two logs and their sum
        for (std::size_t i = 1; i < rows.size(); ++i)
            QVERIFY2(click == 0 ? rows[i - 1].in <= rows[i].in : rows[i - 1].in >= rows[i].in,
                     qPrintable(QString::number(i)));
        QCOMPARE(grid->model()->index(9, SummaryModel::PeriodColumn).data().toString(),
                 QStringLiteral("Total"));
    }

    // Two rows picked with the mouse, then Ctrl+C: the texts shown, tab between columns.
    const auto rowCentre = [&](int row) {
        return QPoint(5, grid->rowViewportPosition(row) + grid->rowHeight(row) / 2);
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(9));
    QGuiApplication::clipboard()->clear();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // A line of the headers first, then the rows.
    QString want = QStringLiteral("Period\tLog\tIn\tOut\tIn + out\tCovered\n");
    for (int row : {0, 9}) {
        QStringList cells;
        for (int column = 0; column < SummaryModel::kColumnCount; ++column) {
            if (!grid->isColumnHidden(column)) // without a percentile, its columns are hidden
                cells << grid->model()->index(row, column).data().toString();
        }
        want += cells.join(u'\t') + u'\n';
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), want);
    QVERIFY(want.contains(QStringLiteral("\nTotal\t\t")));

    // Ctrl+Shift+C: the same rows in plain numbers, for a spreadsheet.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.size(), 4); // the headers, two rows, and the end of the last
    QCOMPARE(lines[0], QStringLiteral("Period\tLog\tIn\tOut\tIn + out\tCovered"));
    const QAbstractItemModel* model = grid->model();
    const auto plain = [&](int row, int column) {
        return QString::number(model->index(row, column).data(SummaryModel::SortRole).toLongLong());
    };
    const QStringList total = lines[2].split(u'\t');
    QCOMPARE(total.size(), 6);
    QCOMPARE(total[0], QStringLiteral("Total"));
    QCOMPARE(total[2], plain(9, SummaryModel::InColumn));
    QCOMPARE(total[3], plain(9, SummaryModel::OutColumn));
    QCOMPARE(total[4], plain(9, SummaryModel::SumColumn));
    QVERIFY(!total[2].contains(u','));
    const double covered =
        model->index(9, SummaryModel::CoveredColumn).data(SummaryModel::SortRole).toDouble();
    QCOMPARE(total[5], QString::number(covered * 100, 'f', 1));
}

void SummaryWindowTest::chartNamesTheFigureUnderThePointer() {
    SummaryFromMenu({m_logA, m_logB});
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("UTC"), SummaryBy::Day);
    TSummaryChart* chart = Window()->Chart;
    const QRect plot = chart->PlotArea();
    QVERIFY(plot.width() > 100 && plot.height() > 50);
    // Just above the axis, from the left: the first bar is the first day's incoming bytes, and
    // the share at its foot is the first log's.
    QString text;
    for (int x = plot.left(); x < plot.right() && text.isEmpty(); ++x)
        text = chart->TextAt(QPoint(x, plot.bottom() - 1));
    const std::vector<PeriodTotals> a =
        SummarizeLog(Utf8(m_logA), {Utc(2026, 3, 1), Utc(2026, 3, 3)},
                     ZoneCalendar(QTimeZone::utc(), CalendarUnit::Day));
    const std::vector<PeriodTotals> b =
        SummarizeLog(Utf8(m_logB), {Utc(2026, 3, 1), Utc(2026, 3, 3)},
                     ZoneCalendar(QTimeZone::utc(), CalendarUnit::Day));
    // The log's share, and what all logs came to that day.
    QCOMPARE(text, QStringLiteral("Sun 3/1/26\nrouter-a.log\nIn: ") +
                       BytesText(QLocale(), a[0].inBytes) + QStringLiteral("\nAll logs in: ") +
                       BytesText(QLocale(), a[0].inBytes + b[0].inBytes));
    QCOMPARE(chart->TextAt(QPoint(plot.left() + 1, plot.top() + 1)), QString());
}

void SummaryWindowTest::chartStacksOnlyThePeriodsALogHas() {
    // Over an open range a log that covers fewer days has fewer rows. The second log's row
    // vector is cut from the first's, so its memory past the end still holds their figures: a
    // bar that read past its rows would stack them above the first log's share.
    const std::int64_t day = 86400;
    const std::int64_t start = Utc(2026, 3, 1);
    std::vector<PeriodTotals> rows;
    for (std::int64_t in : {3000, 2000, 1000}) {
        const std::int64_t from = start + static_cast<std::int64_t>(rows.size()) * day;
        rows.push_back({from, from + day, in, in / 2, day});
    }
    std::vector<PeriodTotals> fewer = rows;
    fewer.resize(1);
    SummaryOutcome outcome;
    outcome.request.by = SummaryBy::Day;
    outcome.logs.push_back({QStringLiteral("/logs/a.log"), rows, {}});
    outcome.logs.push_back({QStringLiteral("/logs/b.log"), std::move(fewer), {}});
    const ZoneCalendar days(QTimeZone::utc(), CalendarUnit::Day);
    LogCombiner combiner(days);
    for (const LogOutcome& log : outcome.logs)
        combiner.Add(log.rows);
    outcome.combined = combiner.Rows();
    TSummaryChart chart;
    chart.resize(600, 300);
    chart.SetOutcome(std::make_shared<const SummaryOutcome>(std::move(outcome)));
    (void)chart.grab(); // paints every bar

    // Every point of the last period's slot: the first log's shares alone.
    const QRect plot = chart.PlotArea();
    QStringList logsNamed;
    for (int x = plot.left() + plot.width() * 2 / 3; x <= plot.right(); ++x) {
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            const QString text = chart.TextAt(QPoint(x, y));
            const QString log = text.section(u'\n', 1, 1);
            if (!text.isEmpty() && !logsNamed.contains(log))
                logsNamed << log;
        }
    }
    QCOMPARE(logsNamed, QStringList{QStringLiteral("a.log")});
}

void SummaryWindowTest::keepsItsSizeAndPlace() {
    SummaryFromMenu({m_logA});
    TSummaryWindow* window = Window();
    window->resize(850, 500);
    window->move(40, 30);
    const QRect before = window->geometry();
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(m_form->isVisible()); // the main window goes on
    SummaryFromMenu({m_logB});
    QCOMPARE(Window(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->geometry(), before);
}

void SummaryWindowTest::statusTextIsShownWhole_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
}

void SummaryWindowTest::statusTextIsShownWhole() {
    QFETCH(QLocale, locale);
    ScopedRegionalSettings settings(ReadRegionalSettings(QtRegionalSource(locale)));
    SummaryFromMenu({m_logA, m_logB});
    Choose(QDate(2026, 3, 2), QDate(2026, 3, 1), QStringLiteral("UTC"), SummaryBy::Day);
    QLabel* status = Window()->StatusLabel;
    QCOMPARE(status->text(), QStringLiteral("The range is empty: To is before From."));
    QTRY_VERIFY(status->isVisible());
    // Every word in the room the label has, wrapped where it must be.
    const QRect room = status->contentsRect();
    const QRect needed = status->fontMetrics().boundingRect(
        room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, status->text());
    QVERIFY2(room.contains(needed), qPrintable(QStringLiteral("%1x%2 needed, %3x%4 shown")
                                                   .arg(needed.width())
                                                   .arg(needed.height())
                                                   .arg(room.width())
                                                   .arg(room.height())));
}

void SummaryWindowTest::everyColumnFitsWithSeveralLogs_data() {
    QTest::addColumn<bool>("percentile");
    QTest::addColumn<QString>("logs"); // U: an uplink, B: a branch link, L: a long name
    QTest::addColumn<bool>("combine");
    for (const bool percentile : {false, true}) {
        const char* const on = percentile ? "percentile on, " : "percentile off, ";
        QTest::addRow("%sone log", on) << percentile << "U" << false;
        QTest::addRow("%stwo logs apart", on) << percentile << "UB" << false;
        QTest::addRow("%sone bill", on) << percentile << "UB" << true;
        // A long name gives up its middle before the figures leave the view.
        QTest::addRow("%sthree logs, one name long", on) << percentile << "UBL" << false;
    }
}

void SummaryWindowTest::everyColumnFitsWithSeveralLogs() {
    QFETCH(bool, percentile);
    QFETCH(QString, logs);
    QFETCH(bool, combine);
    // The C locale's long period names ("15 Aug 2026 - 14 Sep 2026"), and the figures of busy
    // links in MRTG's daily rows, whose rate cells carry their bound in Gbit/s.
    QLocale::setDefault(QLocale::c());
    const auto restore =
        qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    QStringList paths;
    for (const QChar log : logs) {
        if (log == u'U')
            paths << WriteLog(QStringLiteral("core-uplink.log"),
                              MakeLog(Utc(2026, 12, 1), 86400, 200, 75000000, 30000000, 2));
        if (log == u'B')
            paths << WriteLog(QStringLiteral("branch-office.log"),
                              MakeLog(Utc(2026, 11, 27), 86400, 200, 34000000, 13000000, 2));
        if (log == u'L')
            paths << WriteLog(
                QStringLiteral("core-router-frankfurt-uplink-transit-provider-42.log"),
                MakeLog(Utc(2026, 12, 1), 86400, 200, 52000000, 21000000, 2));
    }
    SummaryFromMenu(paths);
    TSummaryWindow* window = Window();
    // The window as it first opens.
    QCOMPARE(window->size(), QSize(1040, 640));
    // Four months from the 15th, as a provider bills them.
    Choose(QDate(2026, 7, 15), QDate(2026, 11, 14), QStringLiteral("UTC"), SummaryBy::Month);
    QVERIFY(test::KeepActive(window));
    QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(window->BillingDaySpin->hasFocus());
    QTest::keyClick(window->BillingDaySpin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window->BillingDaySpin, QStringLiteral("15"));
    if (percentile)
        QTest::mouseClick(window->PercentileCheck, Qt::LeftButton);
    if (combine)
        QTest::mouseClick(window->CombineCheck, Qt::LeftButton);
    WaitForResults();
    QCOMPARE(window->Outcome()->combined.periods.size(), std::size_t{4});
    QCOMPARE(window->Outcome()->request.percentile.has_value(), percentile);
    QCOMPARE(window->Outcome()->request.combine, combine);
    QTableView* grid = window->Grid;
    QTRY_VERIFY(grid->isVisible());
    QCOMPARE(grid->isColumnHidden(SummaryModel::LogColumn), logs.size() == 1 || combine);
    QCOMPARE(grid->isColumnHidden(SummaryModel::SumRateColumn), !percentile);
    if (percentile) { // the bound is in the cell itself, not only in its tool tip
        const QModelIndex cell = grid->model()->index(0, SummaryModel::SumRateColumn);
        QVERIFY2(cell.data().toString().contains(QStringLiteral(" (\u2264 ")),
                 qPrintable(cell.data().toString()));
        QVERIFY(cell.data(Qt::ToolTipRole).toString().contains(QStringLiteral(", at most ")));
    }
    const QHeaderView* header = grid->horizontalHeader();
    for (int column = 0; column < SummaryModel::kColumnCount; ++column) {
        if (grid->isColumnHidden(column))
            continue;
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        QVERIFY2(
            right <= grid->viewport()->width(),
            qPrintable(QStringLiteral("column %1 ends at %2 of %3")
                           .arg(grid->model()
                                    ->headerData(column, Qt::Horizontal, SummaryModel::OneLineRole)
                                    .toString())
                           .arg(right)
                           .arg(grid->viewport()->width())));
        // Each cell's text whole, names of ordinary length too; only a long name gives up its
        // middle.
        if (column == SummaryModel::LogColumn && logs.contains(u'L'))
            continue;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex cell = grid->model()->index(row, column);
            QFont font = grid->font();
            if (cell.data(Qt::FontRole).isValid())
                font = cell.data(Qt::FontRole).value<QFont>();
            // The text and the room the style leaves either side of it.
            const int needed =
                QFontMetrics(font).horizontalAdvance(cell.data().toString()) +
                2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            QVERIFY2(needed <= header->sectionSize(column),
                     qPrintable(QStringLiteral("%1 needs %2 of %3")
                                    .arg(cell.data().toString())
                                    .arg(needed)
                                    .arg(header->sectionSize(column))));
        }
    }
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
}

void SummaryWindowTest::newResultsShowFromTheTop() {
    SummaryFromMenu({m_logA, m_logB});
    Choose(QDate(2026, 1, 1), QDate(2026, 3, 3), QStringLiteral("UTC"), SummaryBy::Day);
    QTableView* grid = Window()->Grid;
    QScrollBar* bar = grid->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    Choose(QDate(2026, 1, 1), QDate(2026, 3, 3), QStringLiteral("local"), SummaryBy::Day);
    QCOMPARE(bar->value(), 0);
}

void SummaryWindowTest::logKeepsItsColourWhenAnotherFails() {
    // B is opened first, so that its failing would hand its place to A.
    SummaryFromMenu({m_logB, m_logA});
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("UTC"), SummaryBy::Day);
    TSummaryChart* chart = Window()->Chart;
    const QColor aIn = TSummaryChart::InColour(1, 2);
    QVERIFY(HasColour(chart->grab().toImage(), aIn));
    QVERIFY(QFile::remove(m_logB));
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 3), QStringLiteral("UTC"), SummaryBy::Day);
    QCOMPARE(Window()->ErrorList->count(), 1);
    QVERIFY(HasColour(chart->grab().toImage(), aIn));
}

void SummaryWindowTest::keysSaveAndCloseAndTabLeavesTheTable() {
    SummaryFromMenu({m_logA, m_logB});
    TSummaryWindow* window = Window();
    QVERIFY(test::KeepActive(window));
    QCOMPARE(window->SaveButton->text(), QStringLiteral("&Save as CSV..."));
    // Tab leaves the table for the next control.
    window->Grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->Grid, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != window->Grid);
    QVERIFY(!window->Grid->isAncestorOf(QApplication::focusWidget()));

    // Ctrl+S and Alt+S ask where to save.
    for (const auto& [key, modifier] :
         {std::pair{Qt::Key_S, Qt::ControlModifier}, std::pair{Qt::Key_S, Qt::AltModifier}}) {
        bool asked = false;
        WhenModalShows<QFileDialog>([&asked](QFileDialog* dialog) {
            asked = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(test::KeepActive(window));
        window->Grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key, modifier);
        QTRY_VERIFY(asked);
    }

    // Esc and Ctrl+W close the window; Log > Summary shows it again.
    for (const auto& [key, modifier] :
         {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_W, Qt::ControlModifier}}) {
        if (!window->isVisible())
            SummaryFromMenu({m_logA});
        QVERIFY(test::KeepActive(window));
        window->Grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key, modifier);
        QTRY_VERIFY(!window->isVisible());
    }
}

void SummaryWindowTest::controlsHaveAccessibleNames() {
    SummaryFromMenu({m_logA, m_logB});
    TSummaryWindow* window = Window();
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(window);
    QVERIFY(self);
    QCOMPARE(self->role(), QAccessible::Window);
    const std::pair<QWidget*, QString> named[] = {
        {window->ZoneBox, QStringLiteral("Time zone")},
        {window->ByBox, QStringLiteral("Totals by")},
        {window->Chart, QStringLiteral("Chart of the totals")},
        {window->Grid, QStringLiteral("Totals")}};
    for (const auto& [widget, name] : named) {
        QCOMPARE(widget->accessibleName(), name);
        QVERIFY(QAccessible::queryAccessibleInterface(widget));
    }
    // Qt on Linux names a combo box by its value, and the label in front of it by a relation.
    const auto labels =
        QAccessible::queryAccessibleInterface(window->ZoneBox)->relations(QAccessible::Label);
    QCOMPARE(labels.size(), qsizetype{1});
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Zone:"));
    // The chart says in words what it draws.
    const QString description =
        QAccessible::queryAccessibleInterface(window->Chart)->text(QAccessible::Description);
    QVERIFY2(description.startsWith(
                 QStringLiteral("Bars of the bytes in and out for 3 periods, from Sun 3/1/26 to "
                                "Tue 3/3/26, each bar a stack of the logs router-a.log, router b, "
                                "port 2.log; the highest bar ")),
             qPrintable(description));
}

void SummaryWindowTest::legendNamesTwelveLogsInColoursApart() {
    QStringList paths;
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("edge-router-%1-uplink.log").arg(i + 1);
        paths << WriteLog(names.last(),
                          MakeLog(Utc(2026, 3, 3, 12), 3 * 3600, 40, 1000 * (i + 1), 2000));
    }
    SummaryFromMenu(paths);
    TSummaryChart* chart = Window()->Chart;
    QTRY_VERIFY(chart->isVisible());
    const auto places = chart->LegendPlaces();
    QStringList shown;
    for (const auto& [text, place] : places) {
        shown << text;
        QVERIFY2(chart->rect().contains(place), qPrintable(text));
        QVERIFY2(place.bottom() < chart->PlotArea().top(), qPrintable(text));
    }
    const QStringList want = QStringList{QStringLiteral("In"), QStringLiteral("Out")} + names;
    QCOMPARE(shown, want);
    // In and Out in greys, dark and pale, as no log's hue: an orange "Out" read as the second
    // log's in.
    const QImage image = chart->grab().toImage();
    QColor swatches[2];
    for (int i = 0; i < 2; ++i) {
        const QRect& place = places[static_cast<std::size_t>(i)].second;
        swatches[i] = image.pixelColor(place.left() + 2, place.center().y());
        QVERIFY2(swatches[i].red() == swatches[i].green() &&
                     swatches[i].green() == swatches[i].blue(),
                 qPrintable(places[static_cast<std::size_t>(i)].first + u' ' + swatches[i].name()));
    }
    QVERIFY(swatches[0].lightness() < swatches[1].lightness());

    // Twelve logs, twelve colours far apart from each other, each log's two bars apart too.
    const auto distance = [](const QColor& a, const QColor& b) {
        const int r = a.red() - b.red();
        const int g = a.green() - b.green();
        const int bl = a.blue() - b.blue();
        return std::sqrt(double(r * r + g * g + bl * bl));
    };
    for (int i = 0; i < 12; ++i) {
        QVERIFY(distance(TSummaryChart::InColour(i, 12), TSummaryChart::OutColour(i, 12)) > 30);
        for (int j = i + 1; j < 12; ++j)
            QVERIFY2(distance(TSummaryChart::InColour(i, 12), TSummaryChart::InColour(j, 12)) > 60,
                     qPrintable(QStringLiteral("logs %1 and %2").arg(i).arg(j)));
    }
}

void SummaryWindowTest::savesTheChartAsPngAndSvg() {
    SummaryFromMenu({m_logA, m_logB});
    TSummaryChart* chart = Window()->Chart;
    QTRY_VERIFY(chart->isVisible());
    QVERIFY(chart->actions().contains(Window()->SaveChart1));
    for (const QString& name : {QStringLiteral("chart.png"), QStringLiteral("chart.svg")}) {
        const QString path = m_folder.filePath(name);
        QFile::remove(path);
        WhenModalShows<QFileDialog>([path](QFileDialog* dialog) { TypeFileName(dialog, path); });
        Window()->SaveChart1->trigger();
        QTRY_VERIFY(QFile::exists(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        if (name.endsWith(QLatin1String(".png"))) {
            QImage image;
            QVERIFY(image.loadFromData(bytes, "PNG"));
            QCOMPARE(image.size(), chart->grab().size());
            QVERIFY(HasColour(image, TSummaryChart::InColour(0, 2)));
        } else {
            QVERIFY(bytes.contains("<svg"));
            QVERIFY(bytes.contains("router-a.log")); // the legend, as text
        }
    }
}

void SummaryWindowTest::droppedLogsOpenInEitherWindow() {
    const auto drop = [](QWidget* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    };
    // Onto the main window: the summary window opens with them.
    QVERIFY(drop(m_form.get(), {QUrl::fromLocalFile(m_logA), QUrl::fromLocalFile(m_logB)}));
    QTRY_VERIFY(Window() && Window()->isVisible());
    WaitForResults();
    QCOMPARE(Window()->Outcome()->logs.size(), std::size_t{2});
    QCOMPARE(Window()->Outcome()->logs[1].path, m_logB);
    // Onto the summary window: they take the place of those shown.
    QVERIFY(drop(Window(), {QUrl::fromLocalFile(m_logB)}));
    QTRY_COMPARE(Window()->Outcome()->logs.size(), std::size_t{1});
    WaitForResults();
    QCOMPARE(Window()->Outcome()->logs[0].path, m_logB);
    // Anything but local files is refused.
    QVERIFY(!drop(Window(), {QUrl(QStringLiteral("https://example.org/a.log"))}));
}

void SummaryWindowTest::choicesAreKeptAcrossARestart() {
    SummaryFromMenu({m_logA, m_logB});
    Choose(QDate(2026, 3, 1), QDate(2026, 3, 2), QStringLiteral("local"), SummaryBy::Month);
    m_form.reset();
    StartProgram();

    // Log > Summary again: the dialog is in the logs' folder with the last logs named.
    QString folder;
    QString names;
    WhenModalShows<QFileDialog>([&folder, &names](QFileDialog* dialog) {
        folder = dialog->directory().absolutePath();
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            names = edit->text();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QVERIFY(test::KeepActive(m_form.get()));
    QTest::keyClick(m_form.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(m_form->Log1->isVisible());
    QTest::keyClick(m_form->Log1, Qt::Key_S);
    QCOMPARE(folder, QDir(m_folder.path()).absolutePath());
    QCOMPARE(names, QStringLiteral("\"router-a.log\" \"router b, port 2.log\""));
    QVERIFY(Window());
    QCOMPARE(Window()->ZoneBox->currentData().toString(), QStringLiteral("local"));
    QCOMPARE(Window()->ByBox->currentData().toInt(), static_cast<int>(SummaryBy::Month));
    // Return took the names given: the same logs, by month in the system's zone.
    WaitForResults();
    QCOMPARE(Window()->Outcome()->logs.size(), std::size_t{2});
    QCOMPARE(Window()->Outcome()->request.by, SummaryBy::Month);
}

void SummaryWindowTest::printsTheChartToAPdf() {
    SummaryFromMenu({m_logA});
    const QString pdf = m_folder.filePath(QStringLiteral("chart.pdf"));
    bool answered = false;
    WhenModalShows<QPrintDialog>([&answered, pdf](QPrintDialog* dialog) {
        answered = true;
        // The dialog's own name box for the file, where a person types it.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(pdf);
        dialog->printer()->setOutputFileName(pdf);
        dialog->accept();
    });
    Window()->PrintChart1->trigger();
    QVERIFY(answered);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(file.size() > 1000);
}

void SummaryWindowTest::billingViewHoldsTheCoresFigures_data() {
    QTest::addColumn<QString>("logs"); // the logs' letters, see below
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("by");
    QTest::addColumn<int>("billingDay");
    QTest::addColumn<bool>("combine");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("rows"); // the periods the table shows
    // H: 5-minute rows over 2026-10-24 to 10-26 UTC, over the night Berlin's clocks go back.
    QTest::newRow("an hour repeated at a clock change")
        << "H"
        << "Europe/Berlin" << static_cast<int>(SummaryBy::Hour) << 1 << false << false
        << QDate(2026, 10, 25) << QDate(2026, 10, 25) << 25;
    // D: half hours over 45 days up to 2026-03-05, maxima above the rates.
    QTest::newRow("billing day 31") << "D"
                                    << "UTC" << static_cast<int>(SummaryBy::Month) << 31 << false
                                    << false << QDate(2026, 1, 15) << QDate(2026, 3, 5) << 3;
    QTest::newRow("two logs as one bill") << "AD"
                                          << "UTC" << static_cast<int>(SummaryBy::Day) << 1 << true
                                          << false << QDate(2026, 2, 27) << QDate(2026, 3, 3) << 5;
    // E: 5-minute rows in the archive, the live log since averaged into 2-hour rows.
    QTest::newRow("an archive") << "E"
                                << "UTC" << static_cast<int>(SummaryBy::Day) << 1 << false << true
                                << QDate(2026, 3, 3) << QDate(2026, 3, 5) << 3;
}

void SummaryWindowTest::billingViewHoldsTheCoresFigures() {
    QFETCH(QString, logs);
    QFETCH(QString, zone);
    QFETCH(int, by);
    QFETCH(int, billingDay);
    QFETCH(bool, combine);
    QFETCH(bool, archive);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, rows);
#ifndef RODOZEZ_ARCHIVE
    if (archive)
        QSKIP("This build reads no archive");
#endif
    const QString archivePath = m_folder.filePath(QStringLiteral("archive.db"));
    QFile::remove(archivePath);
    QStringList paths;
    for (const QChar log : logs) {
        if (log == u'A')
            paths << m_logA;
        if (log == u'D')
            paths << WriteLog(QStringLiteral("d.log"),
                              MakeLog(Utc(2026, 3, 5), 1800, 48 * 45, 400000, 90000, 2));
        if (log == u'H')
            paths << WriteLog(QStringLiteral("h.log"),
                              MakeLog(Utc(2026, 10, 26), 300, 12 * 72, 300000, 100000));
#ifdef RODOZEZ_ARCHIVE
        if (log == u'E') {
            // The collector keeps the 5-minute rows; MRTG then averages them away.
            const QString path = WriteLog(QStringLiteral("e.log"),
                                          MakeLog(Utc(2026, 3, 5), 300, 12 * 48, 300000, 100000));
            CollectLog(*OpenSqliteArchive(Utf8(archivePath), ArchiveMode::Collect), Utf8(path));
            QCOMPARE(WriteLog(QStringLiteral("e.log"),
                              MakeLog(Utc(2026, 3, 6), 7200, 12 * 3, 250000, 80000, 3)),
                     path);
            paths << path;
        }
#endif
    }

    // The choices made as a user makes them.
    SummaryFromMenu(paths);
    TSummaryWindow* window = Window();
    Choose(from, to, QStringLiteral("UTC"), static_cast<SummaryBy>(by));
    if (zone != QStringLiteral("UTC"))
        ChooseZone(zone);
    if (billingDay != 1) {
        QVERIFY(test::KeepActive(window));
        QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(window->BillingDaySpin->hasFocus());
        QTest::keyClick(window->BillingDaySpin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window->BillingDaySpin, QString::number(billingDay));
    }
    QTest::mouseClick(window->PercentileCheck, Qt::LeftButton);
    QCOMPARE(window->PercentileSpin->value(), 95.0);
    if (combine)
        QTest::mouseClick(window->CombineCheck, Qt::LeftButton);
    if (archive)
        ChooseArchive(archivePath);
    WaitForResults();
    const SummaryOutcome& outcome = *window->Outcome();
    QCOMPARE(outcome.request.billingDay, billingDay);
    QCOMPARE(outcome.request.percentile, std::optional(Percentile::FromText("95")));

    // The core, asked directly.
    const QTimeZone tz =
        zone == QStringLiteral("UTC") ? QTimeZone::utc() : QTimeZone(zone.toUtf8());
    const PeriodKind kinds[] = {PeriodKind::Day,  PeriodKind::Month, PeriodKind::WholeRange,
                                PeriodKind::Hour, PeriodKind::Week,  PeriodKind::Year};
    SummaryQuery query;
    for (const QString& path : paths)
        query.logs.push_back({Utf8(path), Utf8(path), Utf8(path)});
    query.range = WholeDays(from, to, tz);
    query.by = kinds[by];
    query.percentile = Percentile::FromText("95");
    if (combine)
        query.bill = Utf8(BillName());
#ifdef RODOZEZ_ARCHIVE
    std::unique_ptr<Archive> opened;
    if (archive) {
        opened = OpenSqliteArchive(Utf8(archivePath), ArchiveMode::Read);
        query.sources = ArchiveSources(*opened);
    }
#endif
    const std::unique_ptr<SummaryCalendar> calendar = ZoneCalendars(tz, billingDay)(query.by);
    std::vector<LogResult> results;
    SumInOrder(query, *calendar,
               [&results](const LogToSum&, LogResult& result) { results.push_back(result); });
    QCOMPARE(results.size(), std::size_t{1});
    const LogResult& core = results.front();
    QVERIFY(core.error.empty());
    QCOMPARE(core.rows.size(), static_cast<std::size_t>(rows));
    QCOMPARE(core.percentiles.size(), core.rows.size());

    const QAbstractItemModel* model = window->Grid->model();
    QCOMPARE(model->rowCount(), rows + 1); // and the totals row
    for (const int column : {SummaryModel::InRateColumn, SummaryModel::OutRateColumn,
                             SummaryModel::SumRateColumn, SummaryModel::ResolutionColumn})
        QVERIFY(!window->Grid->isColumnHidden(column));
    // Each rate column's unit in its header, under its name.
    QCOMPARE(model->headerData(SummaryModel::SumRateColumn, Qt::Horizontal).toString(),
             QStringLiteral("95th in+out\nMbit/s"));
    QCOMPARE(
        model->headerData(SummaryModel::SumRateColumn, Qt::Horizontal, SummaryModel::OneLineRole)
            .toString(),
        QStringLiteral("95th in+out (Mbit/s)"));
    QStringList names;
    for (int row = 0; row < rows; ++row) {
        const PeriodTotals& totals = core.rows[static_cast<std::size_t>(row)];
        const PercentileRow& rates = core.percentiles[static_cast<std::size_t>(row)];
        const auto cell = [&](int column, int role = Qt::DisplayRole) {
            return model->index(row, column).data(role);
        };
        QCOMPARE(cell(SummaryModel::PeriodColumn, SummaryModel::SortRole).toLongLong(),
                 totals.start);
        QCOMPARE(cell(SummaryModel::InColumn, SummaryModel::SortRole).toLongLong(), totals.inBytes);
        QCOMPARE(cell(SummaryModel::OutColumn, SummaryModel::SortRole).toLongLong(),
                 totals.outBytes);
        QCOMPARE(cell(SummaryModel::InColumn, Qt::ToolTipRole).toString(),
                 BytesText(QLocale(), totals.inBytes));
        // The rate cells are the command line's table's, in their columns' unit: the figure, and
        // the bound where it is another; the command line's own cell first in the tool tip.
        const std::pair<int, std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>>
            figures[] = {{SummaryModel::InRateColumn, {rates.inPercentile, rates.inUpper}},
                         {SummaryModel::OutRateColumn, {rates.outPercentile, rates.outUpper}},
                         {SummaryModel::SumRateColumn, {rates.totalPercentile, rates.totalUpper}}};
        for (const auto& [column, figure] : figures) {
            std::string text;
            AppendRateCellText(text, figure.first, figure.second);
            QCOMPARE(cell(column, Qt::ToolTipRole).toString().section(u'\n', 0, 0),
                     QString::fromStdString(text));
            const QString shown = cell(column).toString();
            const QString header =
                model->headerData(column, Qt::Horizontal, SummaryModel::OneLineRole).toString();
            const double unit = header.endsWith(QStringLiteral("(Mbit/s)"))   ? 1e6
                                : header.endsWith(QStringLiteral("(kbit/s)")) ? 1e3
                                                                              : 0;
            QVERIFY2(unit > 0, qPrintable(header));
            const double inUnit = QLocale().toDouble(shown.section(u' ', 0, 0));
            QVERIFY2(std::abs(inUnit * unit - static_cast<double>(*figure.first)) <= 0.05 * unit,
                     qPrintable(shown + u' ' + header));
            QCOMPARE(shown.contains(QStringLiteral(" (\u2264 ")), figure.second != figure.first);
            QCOMPARE(cell(column, SummaryModel::SortRole).toLongLong(), figure.first.value());
        }
        std::string resolution;
        AppendResolutionText(resolution, rates.longestStretchSeconds);
        QCOMPARE(cell(SummaryModel::ResolutionColumn).toString(),
                 QString::fromStdString(resolution));
        names << cell(SummaryModel::PeriodColumn).toString();
    }
    QCOMPARE(names.removeDuplicates(), 0); // every period named apart
    if (by == static_cast<int>(SummaryBy::Hour)) {
        // The hour the clocks go back is two rows, named apart.
        QCOMPARE(names[2], QStringLiteral("Sun 10/25/26 2:00 AM CEST"));
        QCOMPARE(names[3], QStringLiteral("Sun 10/25/26 2:00 AM CET"));
    }
    if (archive) // the archive's 5-minute rows, not the live log's 2-hour ones
        QCOMPARE(model->index(0, SummaryModel::ResolutionColumn).data().toString(),
                 QStringLiteral("5-minute rows"));

    // The running period's estimate, where the core gives one.
    if (core.estimate) {
        QVERIFY(window->EstimateLabel->isVisible());
        QVERIFY2(window->EstimateLabel->text().contains(
                     BytesText(QLocale(), core.estimate->inBytes.value())),
                 qPrintable(window->EstimateLabel->text()));
    }
    QCOMPARE(by == static_cast<int>(SummaryBy::Month), core.estimate.has_value());

    // The percentile's line on the chart, one log or one bill shown.
    QVERIFY(window->Chart->PercentileLineY(0) >= 0);
    QVERIFY(HasColour(window->Chart->grab().toImage(), TSummaryChart::PercentileColour()));

    // And the shown results are the command line's, byte for byte.
    const CommandLineRun sum =
        BillFromCommandLine(paths, zone, from, to, static_cast<SummaryBy>(by), billingDay, combine,
                            archive ? archivePath : QString());
    QCOMPARE(sum.exitCode, 0);
    QCOMPARE(QByteArray::fromStdString(SummaryCsv(outcome)), sum.output);
}

void SummaryWindowTest::coarsePercentileSaysWhyInItsToolTip() {
    // D's half hours with maxima twice their rates; F's 5-minute rows over the same day.
    const QString d =
        WriteLog(QStringLiteral("d.log"), MakeLog(Utc(2026, 3, 5), 1800, 48 * 3, 400000, 90000, 2));
    const QString f =
        WriteLog(QStringLiteral("f.log"), MakeLog(Utc(2026, 3, 5), 300, 12 * 24, 400000, 90000));
    SummaryFromMenu({d, f});
    Choose(QDate(2026, 3, 4), QDate(2026, 3, 4), QStringLiteral("UTC"), SummaryBy::Day);
    QTest::mouseClick(Window()->PercentileCheck, Qt::LeftButton);
    WaitForResults();
    const QAbstractItemModel* model = Window()->Grid->model();
    QCOMPARE(model->rowCount(), 4); // D, F, all logs, total
    QCOMPARE(model->index(0, SummaryModel::LogColumn).data().toString(), QStringLiteral("d.log"));

    const QModelIndex coarse = model->index(0, SummaryModel::SumRateColumn);
    // The bound in the cell, plainly; the command line's words for it in the tool tip.
    QVERIFY2(coarse.data().toString().contains(QStringLiteral(" (\u2264 ")),
             qPrintable(coarse.data().toString()));
    const QString tip = coarse.data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.section(u'\n', 0, 0).contains(QStringLiteral(" Mbit/s, at most ")),
             qPrintable(tip));
    QVERIFY2(
        tip.contains(QStringLiteral("30-minute rows")) &&
            tip.contains(QStringLiteral("95th percentile")) &&
            tip.contains(QStringLiteral("at most ")) &&
            tip.contains(
                model->index(0, SummaryModel::SumRateColumn).data(SummaryModel::UpperRole).isValid()
                    ? QStringLiteral("largest rates")
                    : QStringLiteral("no bound")),
        qPrintable(tip));
    QCOMPARE(model->index(0, SummaryModel::ResolutionColumn).data().toString(),
             QStringLiteral("30-minute rows"));
    // F's own figures are the true ones: nothing to explain, the figure with its unit alone.
    QCOMPARE(model->index(1, SummaryModel::ResolutionColumn).data().toString(),
             QStringLiteral("5-minute rows"));
    const QModelIndex fine = model->index(1, SummaryModel::SumRateColumn);
    QVERIFY2(fine.data(Qt::ToolTipRole).toString().endsWith(QStringLiteral(" Mbit/s")) &&
                 !fine.data(Qt::ToolTipRole).toString().contains(u'\n'),
             qPrintable(fine.data(Qt::ToolTipRole).toString()));
    QVERIFY(!fine.data().toString().contains(u'\u2264'));
    // Two logs apart make no bill: no line.
    QCOMPARE(Window()->Chart->PercentileLineY(0), -1);

    // Copied rows name each rate column's unit on the header line: the cells' unit, or bits per
    // second for plain numbers.
    Window()->Grid->selectRow(0);
    const QString copied = Window()->SelectedRowsText();
    QVERIFY2(copied.section(u'\n', 0, 0).contains(QStringLiteral("\t95th in+out (Mbit/s)\t")),
             qPrintable(copied));
    QCOMPARE(copied.count(u'\n'), 2); // the header and the row, each on a line of its own
    const QString plain = Window()->SelectedRowsText(true);
    QVERIFY2(plain.section(u'\n', 0, 0).contains(QStringLiteral("\t95th in+out (bit/s)\t")),
             qPrintable(plain));
    QVERIFY2(plain.section(u'\n', 1, 1)
                 .contains(u'\t' + coarse.data(SummaryModel::SortRole).toString() + u'\t'),
             qPrintable(plain));
}

void SummaryWindowTest::ratesSpeakTheUsersDecimalMark() {
    // The command line writes its rates with a full stop whatever the locale; the window's
    // cells, their tool tips and the chart's line speak the user's own decimal mark.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore =
        qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    m_form.reset();
    StartProgram(); // the window takes the locale of its start
    const QString d =
        WriteLog(QStringLiteral("d.log"), MakeLog(Utc(2026, 3, 5), 1800, 48 * 3, 400000, 90000, 2));
    SummaryFromMenu({d});
    QTest::mouseClick(Window()->PercentileCheck, Qt::LeftButton);
    WaitForResults();
    const QAbstractItemModel* model = Window()->Grid->model();
    QVERIFY(model->rowCount() > 1);
    const QModelIndex cell = model->index(0, SummaryModel::SumRateColumn);
    QVERIFY(cell.data(SummaryModel::UpperRole).toLongLong() >
            cell.data(SummaryModel::SortRole).toLongLong()); // coarse, so the bound is shown
    const QRegularExpression german(QStringLiteral("^[\\d.]+,\\d+ \\(\u2264 [\\d.]+,\\d+\\)$"));
    QVERIFY2(german.match(cell.data().toString()).hasMatch(), qPrintable(cell.data().toString()));
    const QString tip = cell.data(Qt::ToolTipRole).toString();
    const QRegularExpression germanCell(
        QStringLiteral("^\\d+,\\d [kMG]bit/s, at most \\d+,\\d( [kMG]bit/s)?$"));
    QVERIFY2(germanCell.match(tip.section(u'\n', 0, 0)).hasMatch(), qPrintable(tip));
    QVERIFY2(!tip.section(u'\n', 1).contains(QRegularExpression(QStringLiteral("\\d\\.\\d"))),
             qPrintable(tip));
    const QString label = Window()->Chart->PercentileLabel(0);
    QVERIFY2(label.startsWith(QStringLiteral("95th: ")) &&
                 germanCell.match(label.mid(6)).hasMatch(),
             qPrintable(label));
}

void SummaryWindowTest::billingDayIsOnlyForMonths() {
    SummaryFromMenu({m_logA});
    TSummaryWindow* window = Window();
    QVERIFY(test::KeepActive(window));
    window->ByBox->setFocus();
    QTest::keyClick(window->ByBox, Qt::Key_Home);
    QStringList seen;
    for (int i = 0; i < window->ByBox->count(); ++i) {
        if (i > 0)
            QTest::keyClick(window->ByBox, Qt::Key_Down);
        seen << window->ByBox->currentText();
        const bool month =
            window->ByBox->currentData().toInt() == static_cast<int>(SummaryBy::Month);
        QVERIFY2(window->BillingDaySpin->isEnabled() == month, qPrintable(seen.last()));
    }
    QCOMPARE(seen, QStringList({"Hour", "Day", "Week", "Month", "Year", "Whole range"}));
    // Its label's mnemonic reaches it by month.
    Choose(QDate(2026, 2, 1), QDate(2026, 3, 3), QStringLiteral("UTC"), SummaryBy::Month);
    QVERIFY(test::KeepActive(window));
    QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(window->BillingDaySpin->hasFocus());
    // The percentile's value only with the percentile on.
    QVERIFY(!window->PercentileSpin->isEnabled());
    QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(window->PercentileCheck->isChecked());
    QVERIFY(window->PercentileSpin->isEnabled());
}

void SummaryWindowTest::billingChoicesAreKeptAcrossARestart() {
    const QString archivePath = m_folder.filePath(QStringLiteral("kept.db"));
#ifdef RODOZEZ_ARCHIVE
    QFile::remove(archivePath);
    OpenSqliteArchive(Utf8(archivePath), ArchiveMode::Collect); // an empty archive
#endif
    SummaryFromMenu({m_logA, m_logB});
    TSummaryWindow* window = Window();
    Choose(QDate(2026, 2, 1), QDate(2026, 3, 3), QStringLiteral("UTC"), SummaryBy::Month);
    window->BillingDaySpin->setFocus();
    QTest::keyClick(window->BillingDaySpin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window->BillingDaySpin, QStringLiteral("31"));
    QTest::mouseClick(window->PercentileCheck, Qt::LeftButton);
    window->PercentileSpin->setFocus();
    QTest::keyClick(window->PercentileSpin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window->PercentileSpin, QStringLiteral("99.9"));
    QTest::mouseClick(window->CombineCheck, Qt::LeftButton);
#ifdef RODOZEZ_ARCHIVE
    ChooseArchive(archivePath);
    QCOMPARE(window->ArchiveLabel->text(), QStringLiteral("kept.db"));
#endif
    WaitForResults();
    QCOMPARE(window->Outcome()->request.percentile, std::optional(Percentile::FromText("99.9")));

    m_form.reset();
    StartProgram();
    SummaryFromMenu({m_logA, m_logB});
    window = Window();
    QCOMPARE(window->ByBox->currentData().toInt(), static_cast<int>(SummaryBy::Month));
    QCOMPARE(window->BillingDaySpin->value(), 31);
    QVERIFY(window->PercentileCheck->isChecked());
    QCOMPARE(window->PercentileSpin->value(), 99.9);
    QVERIFY(window->CombineCheck->isChecked());
    const SummaryRequest& request = window->Outcome()->request;
    QCOMPARE(request.billingDay, 31);
    QVERIFY(request.combine);
    QCOMPARE(window->Outcome()->logs.size(), std::size_t{1}); // the bill
#ifdef RODOZEZ_ARCHIVE
    QCOMPARE(request.archive, archivePath);
    QCOMPARE(window->ArchiveLabel->text(), QStringLiteral("kept.db"));
    // Cleared, and so it stays.
    QTest::mouseClick(window->ClearArchiveButton, Qt::LeftButton);
    WaitForResults();
    QVERIFY(window->Outcome()->request.archive.isEmpty());
    QVERIFY(!window->ClearArchiveButton->isEnabled());
    m_form.reset();
    StartProgram();
    SummaryFromMenu({m_logA});
    QVERIFY(Window()->Outcome()->request.archive.isEmpty());
    QCOMPARE(Window()->ArchiveLabel->text(), QStringLiteral("No archive"));
#endif
}

} // namespace rodozez

QTEST_MAIN(rodozez::SummaryWindowTest)
#include "summary_window_test.moc"
