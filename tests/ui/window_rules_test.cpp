// The plain rules behind the windows: the application title, where windows open and how a
// picker's day maps to a date.
#include <QTest>

#include "application_title.h"
#include "date_time_picker.h"
#include "placement.h"
#include "regional_settings.h"
#include "system_regional_settings.h"

namespace rodozez {

// Qt Test runs each private slot as a test; a slot ending in _data fills the table whose rows the
// slot of the same name reads with QFETCH.
class WindowRulesTest : public QObject {
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
    void openDialogPosition();
    void centredPosition();
    void dayNumbers();
    void pickerDateFormat_data();
    void pickerDateFormat();
};

void WindowRulesTest::applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("title");
    // The separators are backslash and slash, so the name is ZODUZI.V2.EXE; cutting at its first
    // full stop leaves ZODUZI, and lower-casing all but the first letter gives Zoduzi.
    QTest::newRow("windows upper case") << "C:\\Tools\\ZODUZI.V2.EXE"
                                        << "\\/"
                                        << "Zoduzi";
    QTest::newRow("first keeps its case") << "/usr/bin/rodozez"
                                          << "/"
                                          << "rodozez";
    QTest::newRow("mixed case") << "/opt/RoDoZeZ"
                                << "/"
                                << "Rodozez";
    QTest::newRow("no folder") << "Rodozez.exe"
                               << "/"
                               << "Rodozez";
    QTest::newRow("dot in folder only") << "/opt/v1.2/MRTG"
                                        << "/"
                                        << "Mrtg";
    // With only the slash as separator the backslash stays in the name, and its following letter
    // is lower-cased like any other.
    QTest::newRow("backslash not a separator here") << "/opt/A\\B"
                                                    << "/"
                                                    << "A\\b";
    QTest::newRow("slash on windows") << "D:/apps/TRAFFIC.exe"
                                      << "\\/"
                                      << "Traffic";
    QTest::newRow("non-ASCII") << u"/opt/ŽIVA.MRTG"_qs << "/" << u"Živa"_qs;
    // The name starts with its full stop, so the cut leaves nothing and an empty title is
    // expected.
    QTest::newRow("leading dot") << "/home/u/.rodozez"
                                 << "/"
                                 << "";
    QTest::newRow("ends in separator") << "/opt/"
                                       << "/"
                                       << "";
}

void WindowRulesTest::applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, separators);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(path, separators), title);
}

void WindowRulesTest::openDialogPosition() {
    // The expected points are the monitor's left edge plus half the spare width and its top plus a
    // third of the spare height: (1920-641)/2 = 639 and (1080-401)/3 = 226; on the second monitor
    // 1920+(1280-600)/2 = 2260 and -200+(1024-400)/3 = 8.
    QCOMPARE(OpenDialogPosition(QRect(0, 0, 1920, 1080), QSize(641, 401)), QPoint(639, 226));
    QCOMPARE(OpenDialogPosition(QRect(1920, -200, 1280, 1024), QSize(600, 400)), QPoint(2260, 8));
    // Larger than the monitor: the divisions truncate toward zero.
    QCOMPARE(OpenDialogPosition(QRect(0, 0, 800, 600), QSize(803, 610)), QPoint(-1, -3));
}

void WindowRulesTest::centredPosition() {
    // Here both spares are halved: (1920-387)/2 = 766 and (1080-104)/2 = 488; the second case adds
    // the monitor's offset, -1280+446 = -834.
    QCOMPARE(CentredPosition(QRect(0, 0, 1920, 1080), QSize(387, 104)), QPoint(766, 488));
    QCOMPARE(CentredPosition(QRect(-1280, 0, 1280, 1024), QSize(388, 105)), QPoint(-834, 459));
    // Halving would give -44 and -22 for a window bigger than the monitor, yet the expected point
    // is the monitor's corner.
    QCOMPARE(CentredPosition(QRect(0, 0, 300, 60), QSize(388, 105)), QPoint(0, 0));
}

void WindowRulesTest::dayNumbers() {
    // Day 0 is 30 December 1899; dates before it get negative numbers.
    QCOMPARE_EQ(DayNumberOf(QDate(1899, 12, 30)), 0.0);
    QCOMPARE_EQ(DayNumberOf(QDate(1970, 1, 1)), 25569.0);
    QCOMPARE_EQ(DayNumberOf(QDate(2001, 5, 14)), 37025.0);
    QCOMPARE_EQ(DayNumberOf(QDate(1899, 12, 29)), -1.0);
    // Negative zero must map to the same day as zero.
    QCOMPARE(DateOfDayNumber(-0.0), QDate(1899, 12, 30));
    // These two rows pin the ends of the range the conversion must reach, 0001-01-01 and
    // 9999-12-31.
    QCOMPARE(DateOfDayNumber(2958465.0), QDate(9999, 12, 31));
    QCOMPARE(DateOfDayNumber(-693593.0), QDate(1, 1, 1));
    // A number far past the last day yields an invalid date.
    QVERIFY(!DateOfDayNumber(1e300).isValid());
    // Every day from the year 100 through 9999 must survive a round trip; the first failing date
    // is reported in ISO form.
    for (QDate date(100, 1, 1); date.year() < 10000; date = date.addDays(1)) {
        if (DateOfDayNumber(DayNumberOf(date)) != date)
            QFAIL(qPrintable(date.toString(Qt::ISODate)));
    }
}

void WindowRulesTest::pickerDateFormat_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("dateMark");
    QTest::addColumn<QString>("format");
    // Reads the picture and date mark that the regional settings reader produces for a Qt locale,
    // so the first rows check real locale data.
    const auto ofLocale = [](QLocale::Language language, QLocale::Territory territory) {
        const RegionalSettings settings =
            ReadRegionalSettings(QtRegionalSource(QLocale(language, territory)));
        return QStringList{QString::fromStdString(settings.DatePicture),
                           QString::fromStdString(settings.DateMark)};
    };
    const QStringList c = ofLocale(QLocale::C, QLocale::AnyTerritory);
    const QStringList english = ofLocale(QLocale::English, QLocale::UnitedStates);
    const QStringList german = ofLocale(QLocale::German, QLocale::Germany);
    // clang-format off
    QTest::newRow("C")      << c[0] << c[1] << "M/d/yyyy";
    QTest::newRow("en_US")  << english[0] << english[1] << "M/d/yyyy";
    QTest::newRow("de_DE")  << german[0] << german[1] << "dd.MM.yyyy";
    // The date mark replaces the slash, and the picture's m becomes Qt's month code M.
    QTest::newRow("the date mark stands for /")     << "d/m/yyyy" << "-" << "d-M-yyyy";
    QTest::newRow("one and two year digits widen")  << "yy.m.d y" << "/" << "yyyy.M.d yyyy";
    // Double-quoted and single-quoted literal text both become Qt single-quoted runs, taking the
    // spaces around them in.
    QTest::newRow("names and quoted text")
        << "dddd, d \"de\" mmmm 'de' yyyy" << "/" << "dddd, d' de 'MMMM' de 'yyyy";
    // Letters that are no code are quoted as literal text.
    QTest::newRow("letters without meaning")        << "d/m/yyyy bx" << "/" << "d/M/yyyy' bx'";
    QTest::newRow("a quote")                        << "d\"'\"m" << "/" << "d''''M";
    // The am/pm field is dropped, leaving only its following space.
    QTest::newRow("the time of day is not shown")   << "ampm yyyy" << "/" << " yyyy";
    // With no day, month or year field the format falls back to month, day and four-digit year
    // joined by the date mark.
    QTest::newRow("nothing to edit")                << "hh:nn" << "." << "M.d.yyyy";
    // clang-format on
}

void WindowRulesTest::pickerDateFormat() {
    QFETCH(QString, picture);
    QFETCH(QString, dateMark);
    QFETCH(QString, format);
    // Only the picture and the date mark are set; every other field keeps its default.
    RegionalSettings settings;
    settings.DatePicture = picture.toStdString();
    settings.DateMark = dateMark.toStdString();
    QCOMPARE(PickerDateFormat(settings), format);
}

} // namespace rodozez

QTEST_GUILESS_MAIN(rodozez::WindowRulesTest)
#include "window_rules_test.moc"
