// The fast path of a run: for the lines and settings it takes, the report is the reference
// path's to the byte; everything it cannot write at fixed places it hands over, and the report
// is still the same. Both paths run on the same file and their reports are compared.

#include "log_summation.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "date_time.h"
#include "errors.h"
#include "example_settings.h"
#include "log_file.h"
#include "regional_settings.h"
#include "temp_folder.h"

namespace rodozez {
namespace {

using namespace std::literals;
using testing_support::TempFolder;
using Lines = std::vector<std::string>;

// Records the lines, and how many blocks of lines came at once: the fast path's handing over.
class RecordingLog final : public ReportLog {
public:
    void Append(std::string_view line) override { lines.emplace_back(line); }
    void AppendLines(std::string_view block) override {
        ++blocks;
        ReportLog::AppendLines(block);
    }
    Lines lines;
    int blocks = 0;
};

struct Outcome {
    Lines lines;
    std::string error; // the InvalidNumberError's message, if the run ended with one
    int blocks = 0;
};

Outcome RunWith(const std::string& path, TDateTime start, TDateTime end, EntryPath entryPath,
                std::size_t blockSize = LogFile::kBlockSize) {
    RecordingLog log;
    Outcome outcome;
    RunOptions options;
    options.entryPath = entryPath;
    options.blockSize = blockSize;
    try {
        ParseLogFile(path, start, end, CurrentRegionalSettings(), log, options);
    } catch (const InvalidNumberError& e) {
        outcome.error = e.Message();
    }
    outcome.lines = std::move(log.lines);
    outcome.blocks = log.blocks;
    return outcome;
}

// `count` entries from `newest` back, `step` seconds apart, with rates that vary in length, each
// line ended by `lineEnd`.
std::string Entries(int count, std::int64_t newest, std::int64_t step = 300,
                    std::string_view lineEnd = "\n") {
    std::string entries;
    for (int i = 0; i < count; ++i) {
        const std::int64_t stamp = newest - i * step;
        const std::int64_t in = (i * 7919) % 9000000;
        const std::int64_t out = (i * 104729) % 3000;
        entries += std::to_string(stamp) + ' ' + std::to_string(in) + ' ' + std::to_string(out) +
                   ' ' + std::to_string(in + 37) + ' ' + std::to_string(out + 53) +
                   std::string(lineEnd);
    }
    return entries;
}

// MRTG's first line, then `count` entries as above.
std::string UsualLog(int count, std::int64_t newest = 1700000000, std::int64_t step = 300,
                     std::string_view lineEnd = "\n") {
    return std::to_string(newest) + " 2786532198 3310004551" + std::string(lineEnd) +
           Entries(count, newest, step, lineEnd);
}

// A log whose first entry's carriage return is the last byte of the first read block, so that
// its line feed comes with the next block.
std::string CrLfAcrossBlocks() {
    std::string first = "1700000300 1 2 3 ";
    first += std::string(LogFile::kBlockSize - first.size() - 1, '7') + "\r\n";
    return first + UsualLog(3000, 1700000000, 300, "\r\n");
}

// Usual lines longer than the fast path looks ahead, ended by CR LF: a block that ends between
// the two bytes still leaves a whole look-ahead before the carriage return.
std::string LongCrLfLines() {
    std::string log = "1700000000 1 2\r\n";
    for (int i = 0; i < 2000; ++i)
        log += std::to_string(1700000000 - 300 * i) + ' ' + std::to_string(i) + " 5 " +
               std::string(static_cast<std::size_t>(70 + i % 13), '7') + "\r\n";
    return log;
}

struct PathCase {
    std::string name;
    std::string log;
    RegionalSettings settings;
    TDateTime start = 0.0;
    TDateTime end = 100000.0;
};

RegionalSettings WithTimePicture(RegionalSettings settings, std::string picture) {
    settings.TimePicture = std::move(picture);
    return settings;
}

std::vector<PathCase> PathCases() {
    const RegionalSettings defaults;
    RegionalSettings japanese = examples::MonthDayYear();
    japanese.AmText = "\xE5\x8D\x88\xE5\x89\x8D"; // two characters in six bytes
    japanese.PmText = "\xE5\x8D\x88\xE5\xBE\x8C";
    japanese.TimeMark = "\xE6\x99\x82";
    japanese.MarkerBeforeTime = true;
    japanese.TimePicture = BuildTimePicture(false, false, true);
    RegionalSettings longMonth = defaults;
    longMonth.DatePicture = "dddd, d. mmmm yyyy";
    longMonth.MonthNames[10] = "November, the month of long names";
    RegionalSettings longMarker = defaults;
    longMarker.PmText = "in the afternoon";
    RegionalSettings lineFeedMark = defaults;
    lineFeedMark.TimeMark = "\n";
    RegionalSettings dateWithTime = defaults;
    dateWithTime.DatePicture = "d/m/yy h:nn";
    // "2.1.2026 9.50.00": sixteen characters, one space short of the entry text's width.
    RegionalSettings finnish = defaults;
    finnish.DatePicture = "d.m.yyyy";
    finnish.DateMark = ".";
    finnish.TimeMark = ".";
    finnish.HourLeadingZero = false;
    finnish.TwentyFourHour = true;
    finnish.TimePicture = BuildTimePicture(false, true, false);
    // "2.01.26 \u0433.": ten characters in eleven bytes, the whole entry text at midnight.
    RegionalSettings bulgarian = finnish;
    bulgarian.DatePicture = "d.mm.yy '\xD0\xB3.'";
    bulgarian.TimeMark = ":";
    const std::string usual = UsualLog(400);
    // `bent` lines amid usual ones, so that the fast path meets them with room to look ahead;
    // they start a second after the last usual entry, so their byte counts are small.
    const auto amid = [&usual](std::string_view bent) {
        return usual + std::string(bent) + Entries(20, 1600000000);
    };

    return {
        {"usual lines", usual, defaults},
        {"usual lines, day-month-year", usual, examples::DayMonthYear()},
        {"usual lines, month/day/year", usual, examples::MonthDayYear()},
        {"markers and mark of several bytes", usual, japanese},
        {"month names longer than a slot", UsualLog(400, 1700000000, 3000), longMonth},
        {"a marker too long for its slot", usual, longMarker},
        {"a time mark that is a line feed", usual, lineFeedMark},
        {"a date picture that writes the time", usual, dateWithTime},
        {"a time picture no clock flags build", usual, WithTimePicture(defaults, "hh:nn:ss")},
        {"a range within the file", UsualLog(2000), defaults, UnixToDateTime(1699900000),
         UnixToDateTime(1699950000)},
        {"days and midnights", UsualLog(400, 1700006400, 3600), defaults},
        {"lines across many read blocks", UsualLog(6000), defaults},
        {"CR LF line ends", UsualLog(3000, 1700000000, 300, "\r\n"), defaults},
        {"lone CR line ends", UsualLog(300, 1700000000, 300, "\r"), defaults},
        {"a CR LF pair split between read blocks", CrLfAcrossBlocks(), defaults},
        {"CR LF ends of lines longer than the look-ahead", LongCrLfLines(), defaults},
        {"rates of ten digits", amid("1699880299 2147483647 5 6 7\n1699880298 1 2147483647 3 4\n"),
         defaults},
        {"a rate beyond 32 bits", amid("1699880299 4294967295 5 6 7\n"), defaults},
        {"byte counts wider than ten places",
         amid("1699880000 999999999 99 6 7\n1699879999 99999 99999 6 7\n"), defaults},
        {"byte counts of sixteen digits or more",
         amid("1699880000 99 999999999 6 7\n1599880000 99 999999999 6 7\n"
              "1499880000 999999999 99 6 7\n1399880000 99999999 999999 6 7\n"),
         defaults},
        {"stamps beyond 2^31 - 1", "3000000000 1 2 3\n2999999000 1 2 3\n" + usual, defaults},
        {"leading zeros", amid("01699880299 0 00 0\n1699880000 0012 007 3 4\n0 1 2 3\n"), defaults},
        {"two-digit fields with a leading zero",
         amid("1699880299 05 00 3 4\n1699880298 00 05 3 4\n1699880297 09 10 3 4\n"), defaults},
        {"entry texts of sixteen characters", UsualLog(400, 1767347400), finnish},
        {"a date of several bytes alone at midnight", UsualLog(400, 1767312000, 3600), bulgarian},
        {"signs and hexadecimal", amid("+1699880299 -5 $1F 3\n1699880298 +6 x10 3\n"), defaults},
        {"tabs, double spaces and commas",
         amid("1699880299\t5 6 7\n1699880298  5 6 7\n1699880297,5,6,7\n1699880296 5 6  7\n"),
         defaults},
        {"a quoted field", amid("1699880299 \"5\" 6 7\n"), defaults},
        {"too few fields", amid("1699880299 5 6\n1699880298 5 6 \n1699880297 5 6 x7\n"), defaults},
        {"Ctrl-Z within a usual line", amid("1699880299 5 6 7\x1A 8\n"), defaults},
        {"a byte 0 in the first fields", amid("1699880299 5\0 6 7\n"s), defaults},
        {"control bytes after the fourth field", amid("1699880299 5 6 7\t\v\f 8\n"), defaults},
        {"an invalid rate ends the run", amid("1699880299 5x 6 7\n"), defaults},
        {"an entry not older than the one before",
         amid("1800000000 5 6 7\n1800000000 5 6 7\n1800000001 5 6 7\n"), defaults},
        {"a long fourth field", amid("1699880299 5 6 " + std::string(300, '7') + "\n"), defaults},
    };
}

// Read blocks of these sizes put the blocks' edges at every place of a line, of a CR LF pair and
// of the fast path's look-ahead: from a byte at a time to the program's own size.
constexpr std::size_t kBlockSizes[] = {1, 7, 64, 4096, LogFile::kBlockSize};

TEST(FastEntries, GiveTheReferencePathsReport) {
    TempFolder folder;
    for (const PathCase& c : PathCases()) {
        SCOPED_TRACE(c.name);
        const ScopedRegionalSettings settings(c.settings);
        const std::string path = folder.Write("traffic.log", c.log);
        const Outcome reference = RunWith(path, c.start, c.end, EntryPath::Reference);
        EXPECT_GT(reference.lines.size(), 13u); // not an empty report by mistake
        for (const std::size_t blockSize : kBlockSizes) {
            SCOPED_TRACE(blockSize);
            const Outcome fast = RunWith(path, c.start, c.end, EntryPath::Fast, blockSize);
            EXPECT_EQ(fast.error, reference.error);
            EXPECT_EQ(fast.lines, reference.lines);
        }
    }
}

// The usual lines come as blocks of report lines from the fast path under the settings whose
// entry text it writes, and one by one from the reference path, or where it does not.
TEST(FastEntries, TakeTheUsualLinesUnderSettingsOfAKnownShape) {
    TempFolder folder;
    const std::string path = folder.Write("traffic.log", UsualLog(1000));
    struct Row {
        const char* name;
        RegionalSettings settings;
        bool takesFast;
    };
    const Row rows[] = {
        {"defaults", RegionalSettings{}, true},
        {"day-month-year", examples::DayMonthYear(), true},
        {"month/day/year", examples::MonthDayYear(), true},
        {"a time picture no clock flags build", WithTimePicture({}, "h:nn:ss"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScopedRegionalSettings settings(row.settings);
        const Outcome fast = RunWith(path, 0.0, 100000.0, EntryPath::Fast);
        EXPECT_EQ(fast.blocks > 0, row.takesFast);
        EXPECT_EQ(RunWith(path, 0.0, 100000.0, EntryPath::Reference).blocks, 0);
    }
}

TEST(ReportLog, AppendsEachLineOfABlock) {
    RecordingLog log;
    log.AppendLines("first\n\nthird line\n");
    EXPECT_EQ(log.lines, (Lines{"first", "", "third line"}));
}

} // namespace
} // namespace rodozez
