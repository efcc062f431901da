// Runs the built rodozez-sum --summary --format html as cron would, and reads the figures back out
// of the page's tables: they must be the CSV's for the same options, row by row.
#include <cstdint>
#include <ctime>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace {

using rodozez::test::MrtgLog;
using testing::HasSubstr;
using testing::Not;

constexpr std::int64_t kNewest = 1'773'187'200; // 2026-03-11T00:00:00Z
constexpr std::int64_t kOldest = kNewest - 45 * 86'400;
// The same clock is three hours' worth of seconds (3600) after kNewest; only the page runs get it,
// so its written-at stamp is fixed and two runs can match byte for byte.
const std::string kFixedTime = "SOURCE_DATE_EPOCH=1773190800"; // 2026-03-11T01:00:00Z

// One row's figures as text, so that CSV's and the page's compare whole: the bytes, whether
// the row is wholly covered, and with a percentile its samples, the percentiles and bounds
// (empty where unknown).
using Row = std::vector<std::string>;
using Bills = std::map<std::string, std::vector<Row>>;

// std::getline drops a trailing empty field, so "a,b," gives {"a", "b"}, and empty text gives no
// parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

// Keeps only the digits, so separators and units vanish: "1,234 B" gives "1234". Signs and decimal
// points go too, so "99.9" gives "999".
std::string Digits(const std::string& text) {
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

// "2026-03-09T00:00:00Z" as Unix seconds; the tests sum in UTC.
std::int64_t UtcSeconds(const std::string& text) {
    std::tm tm{};
    std::istringstream(text) >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%SZ");
    return static_cast<std::int64_t>(timegm(&tm));
}

Bills CsvBills(const std::string& csv) {
    Bills bills;
    const std::vector<std::string> lines = Split(csv, '\n');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // The appended comma keeps an empty last cell, such as an unknown bound, so "...,x,"
        // becomes "...,x,," and splits with a final "".
        const std::vector<std::string> f = Split(lines[i] + ",", ',');
        // A day period has 86400 seconds between its edges. f[5] of 86400 gives "all", and 3600
        // gives "part".
        const bool whole = std::stoll(f[5]) == UtcSeconds(f[2]) - UtcSeconds(f[1]);
        Row row = {f[3], f[4], whole ? "all" : "part"};
        // Only a percentile run has more than six columns. Columns 6 to 12 are the samples, three
        // percentiles and three bounds, in that order.
        if (f.size() > 6)
            for (std::size_t k = 6; k < 13; ++k)
                row.push_back(f[k]);
        bills[f[0]].push_back(row);
    }
    return bills;
}

// A percentile's cell: "none" without samples; the figure in its title, then "at most" and the
// bound's, or "bound unknown".
void AddPercentileCell(const std::string& cell, Row& row, std::vector<std::string>& bounds) {
    static const std::regex kTitle("title=\"([^\"]*) bit/s\"");
    std::vector<std::string> figures;
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), kTitle);
         it != std::sregex_iterator(); ++it)
        figures.push_back(Digits((*it)[1]));
    // A cell with no titled figure matches the CSV's two empty cells for that percentile and its
    // bound.
    if (figures.empty()) {
        row.push_back("");
        bounds.push_back("");
        return;
    }
    row.push_back(figures[0]);
    // "bound unknown" gives an empty bound. A second titled figure is the bound. With only one
    // figure, the bound is taken to be the percentile itself.
    bounds.push_back(cell.find("bound unknown") != std::string::npos ? ""
                     : figures.size() > 1                            ? figures[1]
                                                                     : figures[0]);
}

// Text as the page escaped it, back as it was.
std::string Unescaped(std::string text) {
    // "&amp;" goes last, so "&amp;lt;" ends as "&lt;" rather than "<".
    for (const auto& [reference, character] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                               {"&gt;", ">"},
                                               {"&quot;", "\""},
                                               {"&#39;", "'"},
                                               {"&amp;", "&"}})
        for (std::size_t at; (at = text.find(reference)) != std::string::npos;)
            text.replace(at, reference.size(), character);
    return text;
}

Bills PageBills(const std::string& page) {
    static const std::regex kCaption("<caption>Figures per period: ([^<]*)</caption>");
    static const std::regex kRow("<tr><th scope=\"row\">[^<]*</th>(.*?)</tr>");
    static const std::regex kCell("<td>(.*?)</td>");
    Bills bills;
    std::size_t at = 0;
    // Each section holds one table. A section without a figures caption is skipped, and the search
    // resumes at its closing tag.
    while ((at = page.find("<section", at)) != std::string::npos) {
        const std::size_t end = page.find("</section>", at);
        const std::string section = page.substr(at, end - at);
        at = end;
        std::smatch caption;
        if (!std::regex_search(section, caption, kCaption))
            continue;
        // The caption is escaped text, so "transit &lt;A&amp;B&gt;" must become "transit <A&B>" to
        // meet the CSV's key.
        std::vector<Row>& rows = bills[Unescaped(caption[1])];
        // Rows are taken only from the body, so header rows never reach kRow.
        const std::string body = section.substr(section.find("<tbody>"),
                                                section.find("</tbody>") - section.find("<tbody>"));
        for (auto r = std::sregex_iterator(body.begin(), body.end(), kRow);
             r != std::sregex_iterator(); ++r) {
            const std::string cells = (*r)[1];
            std::vector<std::string> text;
            for (auto c = std::sregex_iterator(cells.begin(), cells.end(), kCell);
                 c != std::sregex_iterator(); ++c)
                text.push_back((*c)[1]);
            // Cells 0 and 2 give the byte figures and cell 4 gives the coverage. Cells 1 and 3 do
            // not take part in the comparison.
            Row row = {Digits(text[0]), Digits(text[2]), text[4] == "all" ? "all" : "part"};
            // A percentile table has more than six cells: cell 5 is the samples and cells 6 to 8
            // the three percentiles. The bounds are collected apart and appended after them, which
            // gives the CSV's column order.
            if (text.size() > 6) {
                row.push_back(Digits(text[5]));
                std::vector<std::string> bounds;
                for (std::size_t k = 6; k < 9; ++k)
                    AddPercentileCell(text[k], row, bounds);
                row.insert(row.end(), bounds.begin(), bounds.end());
            }
            rows.push_back(row);
        }
    }
    return bills;
}

class SummaryPageCliTest : public rodozez::test::ProgramTest {
protected:
    void SetUp() override {
        m_a = WriteFile("a.log", MrtgLog(kNewest, kOldest, 300, 1000, 2000));
        // Averaged rows for the older days, their maxima above their rates, and a gap.
        std::string b = std::to_string(kNewest) + " 1 1\n";
        // Five-minute rows for three days, with a rate of 300 + (t % 7) * 100 and maxima above it.
        // The days from three to five days back get no rows, leaving a gap before the half-hour
        // averages.
        for (std::int64_t t = kNewest; t > kNewest - 3 * 86'400; t -= 300)
            b += std::to_string(t) + " " + std::to_string(300 + t % 7 * 100) + " 4000 900 5000\n";
        for (std::int64_t t = kNewest - 5 * 86'400; t > kOldest; t -= 1800)
            b += std::to_string(t) + " 2500 " + std::to_string(t % 11 * 1000) + " 9000 20000\n";
        m_b = WriteFile("b.log", b);
    }

    // The CSV's figures and the page's for the same options.
    void ExpectSameFigures(const std::vector<std::string>& options) {
        std::vector<std::string> csvArgs = {"--summary", "--format", "csv"};
        std::vector<std::string> pageArgs = {"--summary", "--format", "html"};
        // The shared options follow the format, so each pair of runs differs only in csv or html.
        csvArgs.insert(csvArgs.end(), options.begin(), options.end());
        pageArgs.insert(pageArgs.end(), options.begin(), options.end());
        const auto csv = Run(csvArgs);
        const auto page = Run(pageArgs, {kFixedTime});
        ASSERT_EQ(csv.status, 0) << csv.err;
        ASSERT_EQ(page.status, 0) << page.err;
        const Bills expected = CsvBills(csv.out);
        // An empty CSV would make both sides empty maps and the check would pass without comparing
        // a figure.
        ASSERT_FALSE(expected.empty());
        // Map equality needs the same bill names, each with the same rows in the same order.
        EXPECT_EQ(PageBills(page.out), expected);
    }

    std::string m_a;
    std::string m_b;
};

TEST_F(SummaryPageCliTest, ShowsTheCsvsFiguresByDay) {
    ExpectSameFigures({"--by", "day", "--start", "2026-03-01", m_a, m_b});
}

TEST_F(SummaryPageCliTest, ShowsTheCsvsFiguresByMonthOverTheWholeLog) {
    ExpectSameFigures({"--by", "month", m_a});
}

TEST_F(SummaryPageCliTest, ShowsTheCsvsPercentilesAndBounds) {
    ExpectSameFigures({"--by", "day", "--percentile", "95", "--start", "2026-03-02", m_a, m_b});
    // Week periods and a fractional percentile, over the log with gaps and averaged rows.
    ExpectSameFigures({"--by", "week", "--percentile", "99.9", m_b});
}

TEST_F(SummaryPageCliTest, ShowsTheCsvsFiguresOfACombinedBill) {
    // A combined bill name with markup characters also tests the caption's escaping through
    // Unescaped.
    ExpectSameFigures(
        {"--by", "month", "--combine", "transit <A&B>", "--percentile", "95", m_a, m_b});
}

// The range, the clock and the time of writing; SOURCE_DATE_EPOCH makes the page reproducible.
TEST_F(SummaryPageCliTest, SaysWhatItSumsAndWhen) {
    const std::vector<std::string> args = {"--summary",     "--format", "html",       "--tz",
                                           "Europe/Berlin", "--start",  "2026-03-01", "--end",
                                           "2026-03-10",    m_a};
    const auto page = Run(args, {kFixedTime});
    EXPECT_EQ(page.status, 0);
    EXPECT_THAT(page.out,
                HasSubstr("Range: 2026-03-01T00:00:00+01:00 to 2026-03-11T00:00:00+01:00; clock: "
                          "Europe/Berlin; written 2026-03-11T02:00:00+01:00."));
    // A second run with the same clock must give identical bytes.
    EXPECT_EQ(Run(args, {kFixedTime}).out, page.out);
    const auto open = Run({"--summary", "--format", "html", m_a}, {kFixedTime});
    // With no --start or --end, the range names the log's ends instead of dates.
    EXPECT_THAT(open.out, HasSubstr("Range: the oldest entry to the newest entry; clock: UTC;"));
    const auto bad = Run(args, {"SOURCE_DATE_EPOCH=yesterday"});
    // A clock that is not a number makes the run stop with status 2 and say why.
    EXPECT_EQ(bad.status, 2);
    EXPECT_THAT(bad.err, HasSubstr("invalid SOURCE_DATE_EPOCH 'yesterday'"));
}

// A log named with markup and quotes is text on the page, wherever it is shown.
TEST_F(SummaryPageCliTest, EscapesALogsName) {
    const std::string odd =
        WriteFile("x<b>&\"q'.log", MrtgLog(kNewest, kNewest - 86'400, 300, 1, 2));
    const auto page = Run({"--summary", "--format", "html", odd}, {kFixedTime});
    EXPECT_EQ(page.status, 0);
    EXPECT_THAT(page.out, HasSubstr("<h2 id=\"bill1\">" + m_folder.Path().string() +
                                    "/x&lt;b&gt;&amp;&quot;q&#39;.log</h2>"));
    // Neither the raw tag nor the raw quotes may appear anywhere in the page, not just in the
    // heading.
    EXPECT_THAT(page.out, Not(HasSubstr("<b>")));
    EXPECT_THAT(page.out, Not(HasSubstr("\"q'")));
}

} // namespace
