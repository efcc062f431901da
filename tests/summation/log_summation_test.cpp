/*
 * Tests ParseLogFile, which reads an MRTG log through LogFile, charges traffic for the entries
 * inside a date range and appends each report line to a ReportLog as it goes. The fixture's Run
 * passes CurrentRegionalSettings() and a VectorLog, so each test can compare every appended line
 * with what Report builds: the opening lines, one line per counted entry, the totals and the
 * closing lines. Entries are read newest first. Each counted entry is charged its two rates times
 * the seconds back to the entry read before it, and the totals add these in 64 bits. Other tests
 * check where a run ends on a bad number or a failing open, read or close, and which lines it has
 * written by then.
 */
#include "log_summation.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "date_time.h"
#include "errors.h"
#include "log_file_os.h"
#include "regional_settings.h"
#include "temp_folder.h"

namespace rodozez {
namespace {

using namespace std::literals;
using testing_support::TempFolder;
using Lines = std::vector<std::string>;

// Append only adds, so a second run's lines follow the first's unless the test clears lines, as
// several do before each case.
class VectorLog final : public ReportLog {
public:
    void Append(std::string_view line) override { lines.emplace_back(line); }
    Lines lines;
};

// The range the date dialog holds until the user changes it: 2001-05-14 from 22:37:23.745 to
// 22:37:34.570.
constexpr TDateTime kPickerStart = 37025.9426359375;
// As day numbers, the start 22:37:23.745 lies after the entry at 989879843 (22:37:23), and the end
// 22:37:34.570 lies after 989879854 and before 989879855. Of the entries around the range, only
// 844 and 854 fall inside.
constexpr TDateTime kPickerEnd = 37025.9427612268;
// Wide enough for every 32-bit time stamp: 1901-12-13 to 2038-01-19.
constexpr TDateTime kAllTime = 0.0;
constexpr TDateTime kNoEnd = 100000.0;

// The rule line written before and after the totals, 83 '=' characters.
const std::string kSeparator(83, '=');

Lines Append(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The two lines appended before the file is opened; a run whose open fails ends with exactly
// these.
Lines Opening(const std::string& path) {
    return {"Init vars...", "Opening: " + path};
}

// "Open" follows a successful open, and "Pharsing..." comes before the first line is read, so a
// failed read ends with these four lines. The spelling is what the program writes and must stay as
// is in the expectations.
Lines Head(const std::string& path) {
    return Append(Opening(path), {"Open", "Pharsing..."});
}

// A complete report: the head, the entry lines, then the totals and the closing lines.
Lines Report(const std::string& path, const Lines& entries, const std::string& incoming,
             const std::string& outgoing) {
    // After the entries come nine lines: "Pharsing complette", "RESULT:", the separator, incoming,
    // outgoing, the separator again, "File closed", "Done" and an empty line. Tests slice reports
    // with this count.
    return Append(Append(Head(path), entries),
                  {"Pharsing complette", "RESULT:", kSeparator, incoming, outgoing, kSeparator,
                   "File closed", "Done", ""});
}

// Zero totals and no entry lines, for runs that count nothing.
Lines EmptyReport(const std::string& path) {
    return Report(path, {}, "Incoming  : 0 (0.0000KB, 0.00MB, 0.0GB)",
                  "Outcoming : 0 (0.0000KB, 0.00MB, 0.0GB)");
}

class ParseLogFileTest : public ::testing::Test {
protected:
    // Returns all of m_log, not just this run's lines, which is why looping tests clear
    // m_log.lines first.
    Lines Run(const std::string& path, TDateTime startDate, TDateTime endDate) {
        ParseLogFile(path, startDate, endDate, CurrentRegionalSettings(), m_log);
        return m_log.lines;
    }

    // Runs, expecting the run to end with `Error`; the lines appended so far are in m_log.
    template <class Error>
    Error RunExpecting(const std::string& path, TDateTime startDate, TDateTime endDate) {
        try {
            ParseLogFile(path, startDate, endDate, CurrentRegionalSettings(), m_log);
        } catch (const Error& error) {
            return error;
        }
        // Without the error, a failure is recorded and a blank error returned, so later checks
        // fail too. FileError is built from a code and a message, the other errors from a message
        // only.
        ADD_FAILURE() << "the run ended without the error";
        if constexpr (std::is_same_v<Error, FileError>)
            return Error(0, "");
        else
            return Error("");
    }

    // Holds a default RegionalSettings{} for the test's lifetime; the expected dates, such as
    // "9/9/01 1:40:00 am", and number formats are written for it.
    ScopedRegionalSettings m_settings{RegionalSettings{}};
    TempFolder m_folder;
    VectorLog m_log;
};

// An MRTG log as MRTG writes it: the counter line, then entries newest first, every 300 seconds
// at first and every 1800 seconds further back.
constexpr std::string_view kMrtgLog = "1000001111 2786532198 3310004551\r\n"
                                      "1000001111 5633012 732707 5840013 1073984\r\n"
                                      "1000000812 1010111 403819 1440695 684775\r\n"
                                      "1000000800 1779240 1633810 2084788 1664218\r\n"
                                      "1000000500 8713358 1000509 8733016 1045570\r\n"
                                      "1000000200 7475367 1853941 7511991 1980117\r\n"
                                      "999999900 1721911 2411259 1944481 2442249\r\n"
                                      "999999600 2277052 1036332 2607681 1365287\r\n"
                                      "999999300 1237872 2520545 1544864 2728519\r\n"
                                      "999999000 1031970 1027284 1056392 1319136\r\n"
                                      "999998700 2434302 1314709 2654051 1390340\r\n"
                                      "999998400 2176225 2494585 2337958 2788321\r\n"
                                      "999998100 3232085 532246 3537010 831721\r\n"
                                      "999997800 3351952 1661948 3403033 1949123\r\n"
                                      "999997500 1253424 2467132 1284672 2791671\r\n"
                                      "999997200 3655413 2182113 4012138 2460887\r\n"
                                      "999996900 7373808 3359933 7538511 3604042\r\n"
                                      "999996600 7803172 1616586 7960336 1746833\r\n"
                                      "999996300 3215985 3031795 3624840 3159771\r\n"
                                      "999996000 1573299 2509307 1730716 2784661\r\n"
                                      "999995700 8506674 3770592 8686754 4153031\r\n"
                                      "999995400 7730188 1307698 8049457 1346076\r\n"
                                      "999995100 2180815 2247201 2400031 2333688\r\n"
                                      "999994800 5938744 737469 6428046 993826\r\n"
                                      "999994500 7274924 264447 7625261 305142\r\n"
                                      "999994200 5463809 1526576 5828344 1710170\r\n"
                                      "999993900 8532820 2532256 8950620 2771438\r\n"
                                      "999993600 1353650 3623080 1402721 4118364\r\n"
                                      "999993300 4728829 2088512 5094279 2436719\r\n"
                                      "999993000 1290518 354466 1673856 722249\r\n"
                                      "999991200 5394349 2814255 5697359 3171419\r\n"
                                      "999989400 7676611 1293680 8052330 1495945\r\n"
                                      "999987600 6021782 194635 6514952 436696\r\n"
                                      "999985800 6163698 804845 6483995 866236\r\n"
                                      "999984000 8482794 347272 8597197 750047\r\n"
                                      "999982200 5022307 642492 5409422 772313\r\n";

// The three-field counter line is skipped, and the entry at 1000001111 only starts the count.
// 999999900 (01:45) is newer than the range end, so it is not counted, yet it gives 999999600 its
// interval: 2277052 * 300 = 683115600. Further back the interval is 1800 s, so 999991200 is
// charged 5394349 * 1800 = 9709828200. Values wider than ten digits widen the column. The midnight
// entry 999993600 shows its date with the time left blank.
TEST_F(ParseLogFileTest, ReportsAnMrtgLog) {
    const std::string path = m_folder.Write("router.log", kMrtgLog);
    // From 2001-09-08 22:48:00 to 2001-09-09 01:40:48.
    EXPECT_EQ(Run(path, 37142.95, 37143.07),
              Report(path,
                     {
                         "[ 999999600,   2277052,   1036332]->9/9/01 1:40:00 am IN: 683115600, "
                         "OUT: 310899600",
                         "[ 999999300,   1237872,   2520545]->9/9/01 1:35:00 am IN: 371361600, "
                         "OUT: 756163500",
                         "[ 999999000,   1031970,   1027284]->9/9/01 1:30:00 am IN: 309591000, "
                         "OUT: 308185200",
                         "[ 999998700,   2434302,   1314709]->9/9/01 1:25:00 am IN: 730290600, "
                         "OUT: 394412700",
                         "[ 999998400,   2176225,   2494585]->9/9/01 1:20:00 am IN: 652867500, "
                         "OUT: 748375500",
                         "[ 999998100,   3232085,    532246]->9/9/01 1:15:00 am IN: 969625500, "
                         "OUT: 159673800",
                         "[ 999997800,   3351952,   1661948]->9/9/01 1:10:00 am IN:1005585600, "
                         "OUT: 498584400",
                         "[ 999997500,   1253424,   2467132]->9/9/01 1:05:00 am IN: 376027200, "
                         "OUT: 740139600",
                         "[ 999997200,   3655413,   2182113]->9/9/01 1:00:00 am IN:1096623900, "
                         "OUT: 654633900",
                         "[ 999996900,   7373808,   3359933]->9/9/01 12:55:00 am IN:2212142400, "
                         "OUT:1007979900",
                         "[ 999996600,   7803172,   1616586]->9/9/01 12:50:00 am IN:2340951600, "
                         "OUT: 484975800",
                         "[ 999996300,   3215985,   3031795]->9/9/01 12:45:00 am IN: 964795500, "
                         "OUT: 909538500",
                         "[ 999996000,   1573299,   2509307]->9/9/01 12:40:00 am IN: 471989700, "
                         "OUT: 752792100",
                         "[ 999995700,   8506674,   3770592]->9/9/01 12:35:00 am IN:2552002200, "
                         "OUT:1131177600",
                         "[ 999995400,   7730188,   1307698]->9/9/01 12:30:00 am IN:2319056400, "
                         "OUT: 392309400",
                         "[ 999995100,   2180815,   2247201]->9/9/01 12:25:00 am IN: 654244500, "
                         "OUT: 674160300",
                         "[ 999994800,   5938744,    737469]->9/9/01 12:20:00 am IN:1781623200, "
                         "OUT: 221240700",
                         "[ 999994500,   7274924,    264447]->9/9/01 12:15:00 am IN:2182477200, "
                         "OUT:  79334100",
                         "[ 999994200,   5463809,   1526576]->9/9/01 12:10:00 am IN:1639142700, "
                         "OUT: 457972800",
                         "[ 999993900,   8532820,   2532256]->9/9/01 12:05:00 am IN:2559846000, "
                         "OUT: 759676800",
                         "[ 999993600,   1353650,   3623080]->9/9/01            IN: 406095000, "
                         "OUT:1086924000",
                         "[ 999993300,   4728829,   2088512]->9/8/01 11:55:00 pm IN:1418648700, "
                         "OUT: 626553600",
                         "[ 999993000,   1290518,    354466]->9/8/01 11:50:00 pm IN: 387155400, "
                         "OUT: 106339800",
                         "[ 999991200,   5394349,   2814255]->9/8/01 11:20:00 pm IN:9709828200, "
                         "OUT:5065659000",
                         "[ 999989400,   7676611,   1293680]->9/8/01 10:50:00 pm IN:13817899800, "
                         "OUT:2328624000",
                     },
                     "Incoming  : 51612987000 (50403307.6172KB, 49221.98MB, 48.1GB)",
                     "Outcoming : 20656326600 (20172193.9453KB, 19699.41MB, 19.2GB)"));
}

TEST_F(ParseLogFileTest, ReadsEveryKindOfLineEndAlike) {
    const std::string crLf(kMrtgLog);
    const std::string path = m_folder.Write("router.log", crLf);
    const Lines want = Run(path, 37142.95, 37143.07);
    // 4 head lines, 25 counted entries and 9 closing lines; this CR LF result is the reference for
    // the variants below.
    ASSERT_EQ(want.size(), 4 + 25 + 9u);

    // Drops every CR and puts lineEnd(n) in place of the n-th LF, so only the line ends change.
    // "mixed" cycles CR LF, LF and CR by line number. The last variant removes the final CR LF, so
    // the last entry ends at the end of the data.
    auto replaced = [&crLf](auto lineEnd) {
        std::string text;
        std::size_t line = 0;
        for (char c : crLf) {
            if (c == '\n')
                text += lineEnd(line++);
            else if (c != '\r')
                text += c;
        }
        return text;
    };
    const std::string mixedEnds[] = {"\r\n", "\n", "\r"};
    const struct {
        const char* name;
        std::string bytes;
    } variants[] = {
        {"bare LF", replaced([](std::size_t) { return "\n"s; })},
        {"lone CR", replaced([](std::size_t) { return "\r"s; })},
        {"mixed", replaced([&](std::size_t line) { return mixedEnds[line % 3]; })},
        {"no break after the last line", crLf.substr(0, crLf.size() - 2)},
    };
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.name);
        m_log.lines.clear();
        // Overwrites the same file, so the "Opening: " line and the whole report can equal want.
        m_folder.Write("router.log", variant.bytes);
        EXPECT_EQ(Run(path, 37142.95, 37143.07), want);
    }
}

// Entries around the range the date dialog holds at first; newest first, as MRTG writes them.
constexpr std::string_view kAroundThePickerRange = "989879900 1 1 1 1\r\n"    // 22:38:20, first
                                                   "989879855 7 7 0 0\r\n"    // 22:37:35, after
                                                   "989879854 100 10 0 0\r\n" // 22:37:34
                                                   "989879844 100 10 x x\r\n" // 22:37:24
                                                   "989879843 7 7 0 0\r\n"    // 22:37:23, before
                                                   "989879500 7 7 0 0\r\n";

// 855 (22:37:35) is after the range: it is not counted but still read, which gives 854 an interval
// of 1 s, so 100 * 1 and 10 * 1. 844 is then charged 10 s: 1000 and 100. Its rate fields after the
// third are "x" and are never read. 843 lies before the start. Incoming 1100 / 1024 = 1.0742 KB.
Lines PickerRangeReport(const std::string& path) {
    return Report(
        path,
        {
            // Charged from the entry after the range, which was not counted but still read.
            "[ 989879854,       100,        10]->5/14/01 10:37:34 pm IN:       100, OUT:        10",
            "[ 989879844,       100,        10]->5/14/01 10:37:24 pm IN:      1000, OUT:       100",
        },
        "Incoming  : 1100 (1.0742KB, 0.00MB, 0.0GB)", "Outcoming : 110 (0.1074KB, 0.00MB, 0.0GB)");
}

TEST_F(ParseLogFileTest, CountsTheRangeWithBothEndsIncluded) {
    const std::string path = m_folder.Write("edges.log", kAroundThePickerRange);
    EXPECT_EQ(Run(path, kPickerStart, kPickerEnd), PickerRangeReport(path));
}

TEST_F(ParseLogFileTest, CountsEntriesExactlyAtEitherEnd) {
    const std::string path = m_folder.Write("edges.log", kAroundThePickerRange);
    // UnixToDateTime gives the exact day numbers of the two stamps, so the cases can put each end
    // right on an entry or one representable double away from it.
    const TDateTime at844 = UnixToDateTime(989879844);
    const TDateTime at854 = UnixToDateTime(989879854);
    const std::string line854 =
        "[ 989879854,       100,        10]->5/14/01 10:37:34 pm IN:       100, OUT:        10";
    const std::string line844 =
        "[ 989879844,       100,        10]->5/14/01 10:37:24 pm IN:      1000, OUT:       100";
    const struct {
        const char* name;
        TDateTime start;
        TDateTime end;
        Lines entries;
    } cases[] = {
        {"both ends on an entry", at844, at854, {line854, line844}},
        {"start just after an entry", std::nextafter(at844, 1e9), at854, {line854}},
        {"end just before an entry", at844, std::nextafter(at854, 0.0), {line844}},
        {"start and end on one entry", at854, at854, {line854}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.lines.clear();
        const Lines report = Run(path, c.start, c.end);
        // Cuts off the 4 head lines and the 9 closing lines, leaving the entry lines. Both ends
        // are inclusive and compared exactly: moving the start one step past 844 drops 844. With
        // the end just before 854, 844 still shows IN 1000, because 854 is read for the interval
        // even though it is not counted.
        EXPECT_EQ(Lines(report.begin() + 4, report.end() - 9), c.entries);
    }
}

TEST_F(ParseLogFileTest, CountsNothingWhenTheEndIsBeforeTheStart) {
    const std::string path = m_folder.Write("edges.log", kAroundThePickerRange);
    // With the end before the start no entry can lie in the range. The run still writes a full
    // report with zero totals instead of failing.
    EXPECT_EQ(Run(path, kPickerEnd, kPickerStart), EmptyReport(path));
}

TEST_F(ParseLogFileTest, TwoRunsAppendTwoReports) {
    const std::string path = m_folder.Write("edges.log", kAroundThePickerRange);
    Run(path, kPickerStart, kPickerEnd);
    // Each run writes its own complete report; the second run's totals equal the first's, so
    // nothing from the first is added in.
    EXPECT_EQ(Run(path, kPickerStart, kPickerEnd),
              Append(PickerRangeReport(path), PickerRangeReport(path)));
}

TEST_F(ParseLogFileTest, NeverCountsTheFirstEntryAndSkipsShortLines) {
    // Lines of three fields or fewer leave the previous time stamp alone: 300 seconds, not 200.
    const std::string path = m_folder.Write("first.log", "1000000300 10 20\r\n"
                                                         "1000000300 10 20 0 0\r\n"
                                                         "\r\n"
                                                         "1000000100 5 5\r\n"
                                                         " \t \r\n"
                                                         "1000000000,1,2,0\r\n");
    // The first five-field line, at 1000000300, starts the count. The empty line, the blank line
    // and the three-field line at 1000000100 are passed over. Commas separate fields as blanks do,
    // so "1000000000,1,2,0" has four fields and is charged 300 s: 300 and 600.
    EXPECT_EQ(
        Run(path, kAllTime, kNoEnd),
        Report(
            path,
            {"[1000000000,         1,         2]->9/9/01 1:46:40 am IN:       300, OUT:       600"},
            "Incoming  : 300 (0.2930KB, 0.00MB, 0.0GB)",
            "Outcoming : 600 (0.5859KB, 0.00MB, 0.0GB)"));
}

TEST_F(ParseLogFileTest, NeverCountsTheFirstEntryWhateverItsTimeStamp) {
    // The newest entry only starts the count, also where its 32-bit stamp is negative: before
    // 1970, or from 2038 on (2147483748 keeps the low 32 bits -2147483548).
    const struct {
        std::string_view name;
        std::string_view log;
        std::string entry;
        std::string_view incoming;
    } cases[] = {
        {"positive", "1000000300 9 9 0 0\r\n1000000000 2 2 0 0\r\n",
         "[1000000000,         2,         2]->9/9/01 1:46:40 am IN:       600, OUT:       600",
         "Incoming  : 600 (0.5859KB, 0.00MB, 0.0GB)"},
        {"before 1970", "-100 1 1 0 0\r\n-400 2 2 0 0\r\n",
         "[      -400,         2,         2]->12/31/69 11:53:20 pm IN:       600, OUT:       600",
         "Incoming  : 600 (0.5859KB, 0.00MB, 0.0GB)"},
        {"from 2038", "2147483748 5 5 0 0\r\n2147483648 1 1 0 0\r\n",
         "[-2147483648,         1,         1]->12/13/01 8:45:52 pm IN:       100, OUT:       100",
         "Incoming  : 100 (0.0977KB, 0.00MB, 0.0GB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.lines.clear();
        const std::string path = m_folder.Write("first.log", c.log);
        // A one-entry report is the 4 head lines, the entry and 9 closing lines; report[4] is the
        // entry and report[8] the incoming total. Before 1970, -100 to -400 is 300 s, so 2 * 300 =
        // 600. From 2038, the low 32 bits -2147483548 and -2147483648 are 100 s apart, so 1 * 100.
        const Lines report = Run(path, kAllTime, kNoEnd);
        ASSERT_EQ(report.size(), Head(path).size() + 10);
        EXPECT_EQ(report[4], c.entry);
        EXPECT_EQ(report[8], c.incoming);
    }
}

TEST_F(ParseLogFileTest, ReadsRatesOfFastLinksBeyondThirtyTwoBits) {
    // A 40 Gbit/s link averages 5 GB/s; 2^31 is the first rate a 32-bit reading refuses.
    const std::string path = m_folder.Write("fast.log", "1000000300 0 0 0 0\r\n"
                                                        "1000000000 5000000000 2147483648 0 0\r\n");
    // Rates are read beyond 32 bits: 5000000000 * 300 = 1500000000000, and 1500000000000 / 2^30 =
    // 1397.0 GB. The bracketed fields widen past ten columns instead of being cut.
    EXPECT_EQ(Run(path, kAllTime, kNoEnd),
              Report(path,
                     {"[1000000000,5000000000,2147483648]->9/9/01 1:46:40 am "
                      "IN:1500000000000, OUT:644245094400"},
                     "Incoming  : 1500000000000 (1464843750.0000KB, 1430511.47MB, 1397.0GB)",
                     "Outcoming : 644245094400 (629145600.0000KB, 614400.00MB, 600.0GB)"));
}

TEST_F(ParseLogFileTest, SkipsEntriesNotOlderThanTheOneBefore) {
    const std::string ascending = "1000000000 1 1 1 1\r\n"
                                  "1000000300 1 1 1 1\r\n"
                                  "1000000300 1 1 1 1\r\n"
                                  "1000000600 1 1 1 1\r\n";
    // Every entry is either the first or not older than its predecessor, an equal stamp included,
    // so none is counted.
    EXPECT_EQ(Run(m_folder.Write("ascending.log", ascending), kAllTime, kNoEnd),
              EmptyReport(m_folder.PathOf("ascending.log")));

    m_log.lines.clear();
    const std::string path = m_folder.Write("turning.log", ascending + "1000000500 7 7 7 7\r\n");
    // A skipped entry still becomes the stamp the next entry is measured from: 1000000500 is
    // charged 1000000600 - 1000000500 = 100 s, so 7 * 100 = 700.
    EXPECT_EQ(
        Run(path, kAllTime, kNoEnd),
        Report(
            path,
            {"[1000000500,         7,         7]->9/9/01 1:55:00 am IN:       700, OUT:       700"},
            "Incoming  : 700 (0.6836KB, 0.00MB, 0.0GB)",
            "Outcoming : 700 (0.6836KB, 0.00MB, 0.0GB)"));
}

TEST_F(ParseLogFileTest, ReportsNoEntryForACounterLineOrAnEmptyFile) {
    // A counter line has only three fields and an empty file has no lines, so both give the empty
    // report rather than an error.
    for (std::string_view bytes : {"1000000000 2786532198 3310004551\r\n"sv, ""sv}) {
        SCOPED_TRACE(bytes);
        m_log.lines.clear();
        const std::string path = m_folder.Write("short.log", bytes);
        EXPECT_EQ(Run(path, kAllTime, kNoEnd), EmptyReport(path));
    }
}

TEST_F(ParseLogFileTest, StopsReadingAtCtrlZ) {
    const std::string path = m_folder.Write("ctrl-z.log", "1000000300 0 0 0 0\r\n"
                                                          "1000000000 1 2 0 0\x1A"
                                                          "999999700 1 2 0 0\r\n"
                                                          "not a number 1 2 3\r\n"sv);
    // Ctrl-Z ends the data in the middle of the second line, and that line is still counted. The
    // bytes after it are never read, including "not a number", which would otherwise end the run
    // with an error.
    EXPECT_EQ(
        Run(path, kAllTime, kNoEnd),
        Report(
            path,
            {"[1000000000,         1,         2]->9/9/01 1:46:40 am IN:       300, OUT:       600"},
            "Incoming  : 300 (0.2930KB, 0.00MB, 0.0GB)",
            "Outcoming : 600 (0.5859KB, 0.00MB, 0.0GB)"));
}

TEST_F(ParseLogFileTest, SumsNegativeRatesAsTheyAre) {
    const std::string path = m_folder.Write("negative.log", "1000000300 0 0 0 0\r\n"
                                                            "1000000000 -5 -7 0 0\r\n");
    // Negative rates are not refused: -5 * 300 = -1500. The MB and GB columns show 0.00 and 0.0
    // without a sign.
    EXPECT_EQ(
        Run(path, kAllTime, kNoEnd),
        Report(
            path,
            {"[1000000000,        -5,        -7]->9/9/01 1:46:40 am IN:     -1500, OUT:     -2100"},
            "Incoming  : -1500 (-1.4648KB, 0.00MB, 0.0GB)",
            "Outcoming : -2100 (-2.0508KB, 0.00MB, 0.0GB)"));
}

TEST_F(ParseLogFileTest, KeepsTheLow32BitsOfTheTimeStamp) {
    const std::string path = m_folder.Write("wide.log", "6294967296 0 0 0 0\r\n"   // 2000000000
                                                        "5294967296 3 4 0 0\r\n"   // 1000000000
                                                        "4294967295 1 1 0 0\r\n"); // -1
    // Only the low 32 bits of each stamp count, as the trailing comments give them. The intervals
    // are therefore 1000000000 s and 1000000000 - (-1) = 1000000001 s.
    EXPECT_EQ(Run(path, kAllTime, kNoEnd),
              Report(path,
                     {
                         "[1000000000,         3,         4]->9/9/01 1:46:40 am "
                         "IN:3000000000, OUT:4000000000",
                         "[        -1,         1,         1]->12/31/69 11:59:59 pm "
                         "IN:1000000001, OUT:1000000001",
                     },
                     "Incoming  : 4000000001 (3906250.0010KB, 3814.70MB, 3.7GB)",
                     "Outcoming : 5000000001 (4882812.5010KB, 4768.37MB, 4.7GB)"));
}

TEST_F(ParseLogFileTest, WrapsTotalsIn64Bits) {
    // The widest interval, 2^32 - 1 seconds, twice: the time stamp falls back to 2147483647 in
    // between (an ascending entry, skipped). Each product still fits; their sums do not.
    const std::string path = m_folder.Write("wrap.log", "2147483647 0 0 0 0\r\n"
                                                        "-2147483648 2147483647 -2147483648 0 0\r\n"
                                                        "2147483647 0 0 0 0\r\n"
                                                        "2147483648 $7FFFFFFF $80000000 0 0\r\n");
    const std::string entry = "[-2147483648,2147483647,-2147483648]->12/13/01 8:45:52 pm "
                              "IN:9223372030412324865, OUT:-9223372034707292160";
    // Each interval is 2147483647 - (-2147483648) = 4294967295 s. IN is 2147483647 * 4294967295 =
    // 9223372030412324865; twice that is 18446744060824649730, which wraps by 2^64 to
    // -12884901886. OUT is -9223372034707292160 each time, and twice that wraps to 4294967296. The
    // $-prefixed rates $7FFFFFFF and $80000000 read as 2147483647 and -2147483648, so both entry
    // lines are the same.
    EXPECT_EQ(Run(path, kAllTime, kNoEnd),
              Report(path, {entry, entry},
                     "Incoming  : -12884901886 (-12582911.9980KB, -12288.00MB, -12.0GB)",
                     "Outcoming : 4294967296 (4194304.0000KB, 4096.00MB, 4.0GB)"));
}

TEST_F(ParseLogFileTest, EndsAtAnInvalidTimeStampWhereverItLies) {
    const std::string path = m_folder.Write("bad-time.log", "989879900 1 1 1 1\r\n"
                                                            "989879854 100 10 0 0\r\n"
                                                            "12abc 1 1 1\r\n"
                                                            "989879844 100 10 0 0\r\n");
    const auto error = RunExpecting<InvalidNumberError>(path, kPickerStart, kPickerEnd);
    EXPECT_STREQ(error.what(), "'12abc' is not a valid integer value");
    // 854 is charged 46 s from 900: 4600 and 460, and its line is written at once. "12abc" has
    // four fields, so its stamp is read and the run ends with InvalidNumberError before 844. No
    // totals or closing lines follow.
    EXPECT_EQ(m_log.lines,
              Append(Head(path), {"[ 989879854,       100,        10]->5/14/01 10:37:34 pm "
                                  "IN:      4600, OUT:       460"}));
}

TEST_F(ParseLogFileTest, ReadsRatesOnlyOfEntriesItCounts) {
    // The first entry, one after the range and one before it: their rates are never read.
    const std::string path = m_folder.Write("bad-rates.log", "989879900 x y 1 1\r\n"
                                                             "989879860 bad bad 0 0\r\n"
                                                             "989879854 100 10 0 0\r\n"
                                                             "989879800 , , 0 0\r\n");
    // The rates of the first entry and of 989879860, which is after the range, would fail to
    // parse, but only 854's are read; it is charged 6 s: 600 and 60.
    EXPECT_EQ(Run(path, kPickerStart, kPickerEnd),
              Report(path,
                     {"[ 989879854,       100,        10]->5/14/01 10:37:34 pm IN:       600, OUT: "
                      "       60"},
                     "Incoming  : 600 (0.5859KB, 0.00MB, 0.0GB)",
                     "Outcoming : 60 (0.0586KB, 0.00MB, 0.0GB)"));
}

TEST_F(ParseLogFileTest, EndsAtAnInvalidRateOfACountedEntry) {
    const std::string path = m_folder.Write("bad-rate.log", "989879900 1 1 1 1\r\n"
                                                            "989879854 100 10 0 0\r\n"
                                                            "989879844 100 1.5 0 0\r\n");
    const auto error = RunExpecting<InvalidNumberError>(path, kPickerStart, kPickerEnd);
    EXPECT_STREQ(error.what(), "'1.5' is not a valid integer value");
    // "1.5" is not an integer, so reading the rates of 844, which is in range, ends the run right
    // after 854's line.
    EXPECT_EQ(m_log.lines,
              Append(Head(path), {"[ 989879854,       100,        10]->5/14/01 10:37:34 pm "
                                  "IN:      4600, OUT:       460"}));
}

// The system's calls, but a close that fails once the file is closed, as a close on a full or
// vanished network share may: the data read may not be whole.
void FailingClose(os::FileHandle file) {
    // The real close runs first, so the file does not stay open. Then the error is thrown with
    // Other and 29, which the run reports as "I/O error 29".
    os::CloseFile(file);
    ThrowFileError(FileFault::Other, 29);
}

TEST_F(ParseLogFileTest, EndsWithTheErrorOfAFailedClose) {
    const std::string path = m_folder.Write("close.log", "1000000300 0 0 0 0\r\n"
                                                         "1000000000 1 2 0 0\r\n");
    RunOptions options;
    // RunOptions lets a test replace the system calls; only close is swapped here.
    options.calls.close = FailingClose;
    FileError error(0, "");
    try {
        ParseLogFile(path, kAllTime, kNoEnd, CurrentRegionalSettings(), m_log, options);
        ADD_FAILURE() << "the run ended without the error";
    } catch (const FileError& e) {
        error = e;
    }
    EXPECT_EQ(error.Code(), 29);
    EXPECT_STREQ(error.what(), "I/O error 29");
    // The totals were written before the close; "File closed" and "Done" never are.
    Lines report = Report(
        path,
        {"[1000000000,         1,         2]->9/9/01 1:46:40 am IN:       300, OUT:       600"},
        "Incoming  : 300 (0.2930KB, 0.00MB, 0.0GB)", "Outcoming : 600 (0.5859KB, 0.00MB, 0.0GB)");
    // Drops "File closed", "Done" and the empty line, the last three lines of the report.
    report.resize(report.size() - 3);
    EXPECT_EQ(m_log.lines, report);
}

TEST_F(ParseLogFileTest, EndsAfterTheOpeningLineWhenTheFileCannotBeOpened) {
    const std::string file = m_folder.Write("file.log", "1 2 3\r\n");
    const struct {
        std::string path;
        int code;
        const char* message;
    } cases[] = {
        {m_folder.PathOf("missing.log"), 2, "File not found"},
        {m_folder.PathOf("missing-folder/router.log"), 3, "Invalid filename"},
        {file + "/router.log", 3, "Invalid filename"},
        {m_folder.FolderPath(), 5, "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        m_log.lines.clear();
        const FileError error = RunExpecting<FileError>(c.path, kAllTime, kNoEnd);
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_STREQ(error.what(), c.message);
        // A failed open ends the run after the two opening lines, with the same codes and messages
        // LogFile gives, the folder itself again counting as access denied.
        EXPECT_EQ(m_log.lines, Opening(c.path));
    }
}

#ifndef _WIN32

TEST_F(ParseLogFileTest, EndsAfterTheOpeningLineWhenTheFileMayNotBeRead) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file, so no file can be made unreadable";
    const std::string path = m_folder.Write("locked.log", "1 2 3\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const FileError error = RunExpecting<FileError>(path, kAllTime, kNoEnd);
    EXPECT_EQ(error.Code(), 5);
    EXPECT_STREQ(error.what(), "File access denied");
    EXPECT_EQ(m_log.lines, Opening(path));
}

TEST_F(ParseLogFileTest, EndsWithTheErrorOfAFailedRead) {
    // Linux opens a process's memory as a file whose first bytes cannot be read.
    const std::string path = "/proc/self/mem";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not there to fail a read";
    const FileError error = RunExpecting<FileError>(path, kAllTime, kNoEnd);
    // If even the open fails here, only the two opening lines exist and there is no failed read to
    // check.
    if (m_log.lines == Opening(path))
        GTEST_SKIP() << path << " cannot be opened here: " << error.what();
    // An Other fault keeps the system's number as its code, EIO itself, with the generic message.
    EXPECT_EQ(error.Code(), EIO);
    EXPECT_EQ(error.what(), "I/O error " + std::to_string(EIO));
    // The error comes from the first read, after "Pharsing..." has been written.
    EXPECT_EQ(m_log.lines, Head(path));
}

// The descriptors this process holds, where the system lists them.
std::ptrdiff_t OpenFileCount() {
    std::error_code error;
    std::filesystem::directory_iterator fds("/proc/self/fd", error);
    // Counts the entries of /proc/self/fd, or returns -1 when the folder cannot be listed. The
    // listing holds a descriptor of its own while it runs, which adds the same one to every count,
    // so two counts can still be compared.
    return error ? -1 : std::distance(fds, std::filesystem::directory_iterator());
}

TEST_F(ParseLogFileTest, ClosesTheFileWhateverEndsTheRun) {
    if (OpenFileCount() < 0)
        GTEST_SKIP() << "the open files of a process cannot be counted here";
    const std::string badTime = m_folder.Write("bad-time.log", "1000000300 0 0 0 0\r\n"
                                                               "12abc 1 1 1\r\n");
    const std::string badRate = m_folder.Write("bad-rate.log", "1000000300 0 0 0 0\r\n"
                                                               "1000000000 1 x 1\r\n");
    const std::string good = m_folder.Write("good.log", "1000000300 0 0 0 0\r\n");
    // Taken after the files are written, so only the runs can change the count.
    const std::ptrdiff_t before = OpenFileCount();
    // Three rounds of a bad stamp, a bad rate, an open of a folder and a good run. A descriptor
    // left open on any of these paths raises the count by at least three.
    for (int i = 0; i < 3; ++i) {
        EXPECT_THROW(Run(badTime, kAllTime, kNoEnd), InvalidNumberError);
        EXPECT_THROW(Run(badRate, kAllTime, kNoEnd), InvalidNumberError);
        EXPECT_THROW(Run(m_folder.FolderPath(), kAllTime, kNoEnd), FileError);
        Run(good, kAllTime, kNoEnd);
    }
    EXPECT_EQ(OpenFileCount(), before);
}

#endif

} // namespace
} // namespace rodozez
