/*
 * Tests the summary output formats (CSV, JSON and the text table) and the helpers they rely on:
 * CSV field quoting, JSON string escaping and the 1024-based byte figure. Instants and periods are
 * written through fakes that print raw numbers, so expected text does not depend on any zone. The
 * Write helper drives a SummaryWriter the way the command line does: Begin, then Add per log while
 * a LogCombiner gathers each log's rows, then End with the combined rows. Negative counts and
 * int64 maximum values check formatting at the extremes.
 */
#include "summary_formats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "period_calendar.h"

namespace rodozez {
namespace {

// Used so that sums pass 64 bits and must still print exactly, e.g. kMax + 1536 =
// 9223372036854777343 in the table test.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Instants by their numbers, so the formats are seen apart from any zone.
void FakeInstant(std::int64_t second, std::string& out) {
    // The "t" prefix keeps instants apart from the byte counts printed beside them in a row.
    out += "t" + std::to_string(second);
}

// Writes `logs` as the command line does: each log, then the logs combined by the summary's
// combining step per period of `calendar`.
std::string Write(SummaryWriter& writer, const std::vector<LogSummary>& logs,
                  const PeriodCalendar& calendar = WholeRange()) {
    std::string out;
    // Each log's rows go to the combiner as well as to the writer, so End receives totals over all
    // logs per period of `calendar`.
    LogCombiner combiner(calendar);
    writer.Begin(out);
    for (const LogSummary& log : logs) {
        writer.Add(out, log);
        combiner.Add(log.rows);
    }
    writer.End(out, combiner.Rows());
    return out;
}

// The first name holds a comma and quotes, forcing CSV quoting and JSON escaping; the second log
// has negative incoming bytes and kMax outgoing bytes. Row fields are start, end, in, out and
// covered seconds, in the CSV header's order.
const std::vector<LogSummary> kTwoLogs = {
    {"dir/a,\"b\".log", "A", {{0, 86400, 100, 200, 86400}, {86400, 90000, 7, 0, 1800}}},
    {"plain.log", "P", {{0, 100, -5, kMax, 100}}},
};

TEST(SummaryCsv, WritesTheHeaderAndOneQuotedLinePerRow) {
    const std::string want = "log,start,end,in_bytes,out_bytes,covered_seconds\n"
                             "\"dir/a,\"\"b\"\".log\",t0,t86400,100,200,86400\n"
                             "\"dir/a,\"\"b\"\".log\",t86400,t90000,7,0,1800\n"
                             "plain.log,t0,t100,-5,9223372036854775807,100\n";
    EXPECT_EQ(FormatSummaryCsv(kTwoLogs, FakeInstant), want);
    // The one-shot formatter and the streaming writer must produce identical text.
    EXPECT_EQ(Write(*MakeCsvWriter(FakeInstant), kTwoLogs), want);
    EXPECT_EQ(FormatSummaryCsv({}, FakeInstant),
              "log,start,end,in_bytes,out_bytes,covered_seconds\n");
    // Instant text is a field like any other: "1,2" must come out quoted.
    const InstantText comma = [](std::int64_t, std::string& out) { out += "1,2"; };
    EXPECT_EQ(FormatSummaryCsv({{"x", "x", {{0, 1, 2, 3, 1}}}}, comma),
              "log,start,end,in_bytes,out_bytes,covered_seconds\nx,\"1,2\",\"1,2\",2,3,1\n");
}

TEST(CsvField, QuotesOnlyWhatRfc4180Requires) {
    struct Case {
        std::string_view field, want;
    };
    // Spaces, semicolons and non-ASCII bytes stay bare; comma, quote, LF and CR force quoting with
    // inner quotes doubled, so a lone quote becomes four quotes.
    const Case cases[] = {
        {"", ""},
        {"a b.log", "a b.log"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"\"", "\"\"\"\""},
        {"caf\xc3\xa9;x", "caf\xc3\xa9;x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(CsvField(c.field), c.want);
    }
}

TEST(SummaryJson, WritesOneArrayOfObjectsWithTheCsvKeys) {
    EXPECT_EQ(Write(*MakeJsonWriter(FakeInstant), kTwoLogs),
              "[\n"
              "{\"log\":\"dir/a,\\\"b\\\".log\",\"start\":\"t0\",\"end\":\"t86400\","
              "\"in_bytes\":100,\"out_bytes\":200,\"covered_seconds\":86400},\n"
              "{\"log\":\"dir/a,\\\"b\\\".log\",\"start\":\"t86400\",\"end\":\"t90000\","
              "\"in_bytes\":7,\"out_bytes\":0,\"covered_seconds\":1800},\n"
              "{\"log\":\"plain.log\",\"start\":\"t0\",\"end\":\"t100\","
              "\"in_bytes\":-5,\"out_bytes\":9223372036854775807,\"covered_seconds\":100}\n"
              "]\n");
    EXPECT_EQ(Write(*MakeJsonWriter(FakeInstant), {}), "[]\n");
    // A log with no rows adds no object, so the output equals that of no logs at all.
    EXPECT_EQ(Write(*MakeJsonWriter(FakeInstant), {{"empty.log", "", {}}}), "[]\n");
}

TEST(JsonString, EscapesWhatJsonForbidsAndReplacesBytesThatAreNotUtf8) {
    struct Case {
        const char* name;
        std::string_view text, want;
    };
    const Case cases[] = {
        {"plain", "a/b.log", "\"a/b.log\""},
        {"quote and backslash", "C:\\\"x\"", "\"C:\\\\\\\"x\\\"\""},
        {"controls", std::string_view("\n\t\r\x01\x1f\x7f", 6), "\"\\n\\t\\r\\u0001\\u001f\x7f\""},
        {"byte 0", std::string_view("a\0b", 3), "\"a\\u0000b\""},
        {"UTF-8 kept", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {"Latin-1 byte", "caf\xe9", "\"caf\\ufffd\""},
        {"stray continuation", "\x80x", "\"\\ufffdx\""},
        {"cut short", "\xe2\x82", "\"\\ufffd\\ufffd\""},
        {"overlong", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonString(c.text), c.want);
    }
}

TEST(ByteFigure, WritesTwoDecimalsOf1024BasedUnits) {
    struct Case {
        double bytes;
        std::string_view want;
    };
    // Below 1024 the count prints as a whole number of B; 1048575 is 1023.999 KiB, which rounds to
    // 1024.00 but stays in KiB; EiB is the top unit, so 1.5 * 1024^7 prints as 1536.00 EiB;
    // negatives keep their sign.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KiB"},
        {1536, "1.50 KiB"},
        {1610612736, "1.50 GiB"},
        {1048575, "1024.00 KiB"}, // rounds up, stays in its unit
        {-1536, "-1.50 KiB"},
        {-5, "-5 B"},
        {9223372036854775807.0, "8.00 EiB"},
        {1.5 * 1024 * 1024 * 1024 * 1024 * 1024 * 1024 * 1024, "1536.00 EiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(ByteFigure(c.bytes), c.want);
    }
}

void FakePeriod(std::int64_t start, std::int64_t end, std::string& out) {
    out += "p" + std::to_string(start) + "-" + std::to_string(end);
}

// Periods of 100 seconds; the two logs meet in period 100-200, where b is partly covered.
TEST(SummaryTable, ListsEachLogThenAddsThemUpPerPeriodAndOverall) {
    // With 100-second periods, b's row 150-200 falls into a's period 100-200 and is combined with
    // it.
    const FixedLengthPeriods hundreds(100);
    const std::vector<LogSummary> logs = {
        {"a.log", "Router A", {{0, 100, 1024, 2048, 100}, {100, 200, 1536, 0, 100}}},
        {"b.log", "Router B", {{150, 200, kMax, kMax, 25}}},
    };
    // Router B's in + out is 2 * kMax, printed exactly past 64 bits; its 25 covered seconds of a
    // 50-second row give 50.0%. The combined 83.3% matches 125 covered of 150 row seconds, and the
    // overall 90.0% matches 225 of 250. Columns widen to the longest number.
    EXPECT_EQ(Write(*MakeTextWriter(FakePeriod, true), logs, hundreds),
              "Router A\n"
              "period               in            out       in + out\n"
              "p0-100    1024 1.00 KiB  2048 2.00 KiB  3072 3.00 KiB\n"
              "p100-200  1536 1.50 KiB     0      0 B  1536 1.50 KiB\n"
              "total     2560 2.50 KiB  2048 2.00 KiB  4608 4.50 KiB\n"
              "\n"
              "Router B\n"
              "period                              in                           out"
              "                        in + out\n"
              "p150-200  9223372036854775807 8.00 EiB  9223372036854775807 8.00 EiB"
              "  18446744073709551614 16.00 EiB  covered 50.0%\n"
              "\n"
              "all logs\n"
              "period                              in                           out"
              "                        in + out\n"
              "p0-100                   1024 1.00 KiB                 2048 2.00 KiB"
              "                  3072  3.00 KiB\n"
              "p100-200  9223372036854777343 8.00 EiB  9223372036854775807 8.00 EiB"
              "  18446744073709553150 16.00 EiB  covered 83.3%\n"
              "overall   9223372036854778367 8.00 EiB  9223372036854777855 8.00 EiB"
              "  18446744073709556222 16.00 EiB  covered 90.0%\n"
              "\n");
}

TEST(SummaryTable, TellsALogWithoutRowsAndSkipsTheSumOfOneLog) {
    const std::vector<LogSummary> logs = {
        {"a.log", "a.log", {{0, 10, -3, -2000, 4}}},
        {"b.log", "b.log", {}},
    };
    // a.log covers 4 of its 10 seconds, giving 40.0%; -2000 / 1024 = -1.953 prints -1.95 KiB and
    // -2003 / 1024 = -1.956 prints -1.96 KiB. b.log has no rows and gets the no-entries line, and
    // no "all logs" section follows.
    EXPECT_EQ(Write(*MakeTextWriter(FakePeriod, false), logs),
              "a.log\n"
              "period       in              out         in + out\n"
              "p0-10   -3 -3 B  -2000 -1.95 KiB  -2003 -1.96 KiB  covered 40.0%\n"
              "\n"
              "b.log\n"
              "no entries in the range\n"
              "\n");
}

} // namespace
} // namespace rodozez
