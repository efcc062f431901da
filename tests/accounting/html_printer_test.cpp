/*
 * Checks the web page FormatHtmlPage builds from page info, named bills of rows and a label
 * callback by searching its text. It covers table cells and totals, bar geometry in the chart,
 * narrower slots for many periods, escaping of every text, the percentile columns and rate chart,
 * and a page needing nothing from outside. Table numbers are grouped with narrow no-break spaces,
 * which Ungrouped strips before comparing; GroupedDigits and HtmlEscape are also checked on their
 * own.
 */
#include "html_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace rodozez {
namespace {

// 2592000 s, the length of every test period.
constexpr std::int64_t kMonth = 30 * 86400;

// Labels a period by its index from 0 (p0, p1, ...); the end is ignored.
std::string Label(std::int64_t start, std::int64_t) {
    return "p" + std::to_string(start / kMonth);
}

HtmlPageInfo Info() {
    // The empty percentile text asks for no percentile columns or rate chart, as StandsAlone
    // expects.
    return {"Traffic", "2026-01-01 to 2026-04-01", "Europe/Berlin", "2026-04-01 00:05", "", 300};
}

// Rows: 1 TiB in and 256 GiB out fully covered, 512 GiB in and nothing out over half the period,
// and 12345 bytes in with over a TiB out.
std::vector<BillRow> Rows() {
    return {
        {"r", 0, kMonth, 1'099'511'627'776, 274'877'906'944, kMonth, std::nullopt},
        {"r", kMonth, 2 * kMonth, 549'755'813'888, 0, kMonth / 2, std::nullopt},
        {"r", 2 * kMonth, 3 * kMonth, 12'345, 1'234'567'890'123, kMonth, std::nullopt},
    };
}

// U+202F takes three bytes in UTF-8, so each find erases three bytes.
std::string Ungrouped(std::string text) {
    for (std::size_t at; (at = text.find("\u202f")) != std::string::npos;)
        text.erase(at, 3);
    return text;
}

TEST(FormatHtmlPage, TableGivesTheRowsExactFigures) {
    const std::vector<BillRow> rows = Rows();
    const std::string page = FormatHtmlPage(Info(), {{"r", rows}}, Label);
    // Captures each row's label, exact bytes in, bytes in with a unit, exact bytes out, bytes out
    // with a unit, and covered share.
    const std::regex rowPattern("<tr><th scope=\"row\">([^<]*)</th><td>([^<]*)</td><td>([^<]*)"
                                "</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td></tr>");
    std::vector<std::vector<std::string>> cells;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), rowPattern);
         it != std::sregex_iterator(); ++it)
        cells.push_back(
            {(*it)[1], Ungrouped((*it)[2]), (*it)[3], Ungrouped((*it)[4]), (*it)[5], (*it)[6]});
    // Units here are binary (12345 bytes is 12.06 KiB), full coverage shows "all", and the totals
    // are exact sums: 1099511627776 + 549755813888 + 12345 = 1649267454009.
    const std::vector<std::vector<std::string>> expected = {
        {"p0", "1099511627776", "1.00 TiB", "274877906944", "256.00 GiB", "all"},
        {"p1", "549755813888", "512.00 GiB", "0", "0 B", "50.0 %"},
        {"p2", "12345", "12.06 KiB", "1234567890123", "1.12 TiB", "all"},
        {"Total", "1649267454009", "1.50 TiB", "1509445797067", "1.37 TiB", ""},
    };
    EXPECT_EQ(cells, expected);
    // The page itself keeps the narrow spaces; only the comparison above removes them.
    EXPECT_THAT(page, testing::HasSubstr("<td>1\u202f099\u202f511\u202f627\u202f776</td>"));
}

TEST(FormatHtmlPage, BarHeightsFollowTheBytes) {
    const std::string page = FormatHtmlPage(Info(), {{"r", Rows()}}, Label);
    // Each period draws an in bar then an out bar, 20 wide, at x 100 and 120 and then 64 further
    // on per period; y is 212 minus the height.
    const std::regex barPattern("<rect class=\"bar-(in|out)\" x=\"([0-9]+)\" y=\"([0-9.]+)\" "
                                "width=\"20\" height=\"([0-9.]+)\"");
    std::vector<std::string> bars;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), barPattern);
         it != std::sregex_iterator(); ++it)
        bars.push_back((*it)[1].str() + " x" + (*it)[2].str() + " y" + (*it)[3].str() + " h" +
                       (*it)[4].str());
    // The tallest, 1,234,567,890,123 bytes out, is the plot's 200 units; the rest in proportion
    // (1 TiB: 178.12), each standing on the baseline at 212.
    const std::vector<std::string> expected = {
        "in x100 y33.88 h178.12", "out x120 y167.47 h44.53", "in x164 y122.94 h89.06",
        "out x184 y212 h0",       "in x228 y212 h0",         "out x248 y12 h200",
    };
    EXPECT_EQ(bars, expected);
}

// Thirteen periods narrow the bars to 12 and change the view box, and only every other label is
// drawn.
TEST(FormatHtmlPage, NarrowsTheSlotsPastAYearOfPeriods) {
    std::vector<BillRow> rows;
    for (std::int64_t i = 0; i < 13; ++i)
        rows.push_back({"r", i * kMonth, (i + 1) * kMonth, i, i, kMonth, std::nullopt});
    const std::string page = FormatHtmlPage(Info(), {{"r", rows}}, Label);
    EXPECT_THAT(page, testing::HasSubstr("viewBox=\"0 0 516 248\" style=\"min-width: 387px; "
                                         "max-width: 774px\""));
    EXPECT_THAT(page,
                testing::HasSubstr("<rect class=\"bar-out\" x=\"488\" y=\"12\" width=\"12\""));
    std::size_t labels = 0;
    // Each middle-anchored text starting with p counts as a label, and at moves one past each
    // match.
    for (std::size_t at = 0; (at = page.find("text-anchor=\"middle\">p", at)) != std::string::npos;
         ++at)
        ++labels;
    EXPECT_EQ(labels, 7u); // p0, p2, ..., p12
}

// Every info text, the bill name and each label carry <, &, double and single quotes, and none may
// appear raw.
TEST(FormatHtmlPage, EscapesEveryNameAndText) {
    const std::string evil = "a<b & \"c\" 'd'>";
    HtmlPageInfo info{evil, evil, evil, evil, "", 300};
    const std::string page =
        FormatHtmlPage(info, {{evil, Rows()}}, [&](std::int64_t, std::int64_t) { return evil; });
    EXPECT_EQ(page.find("a<b"), std::string::npos);
    EXPECT_EQ(page.find("\"c\""), std::string::npos);
    EXPECT_EQ(page.find("'d'"), std::string::npos);
    // The escapes are &lt;, &amp;, &quot;, &#39; and &gt;, and the first bill's heading gets the
    // id bill1.
    EXPECT_THAT(page, testing::HasSubstr("<h2 id=\"bill1\">a&lt;b &amp; &quot;c&quot; "
                                         "&#39;d&#39;&gt;</h2>"));
    // Valid UTF-8 passes unchanged, each byte of the two invalid sequences becomes U+FFFD, and the
    // control byte becomes a space.
    EXPECT_EQ(HtmlEscape("caf\xc3\xa9 \xff\xc0\xaf \xed\xa0\x80 \x01"),
              "caf\xc3\xa9 \ufffd\ufffd\ufffd \ufffd\ufffd\ufffd  ");
}

// The first row's bounds equal its percentiles and are shown once, while the second row has an in
// bound above and no bound for out or total. Steps 300 and 1800 print as 5-minute and 30-minute.
TEST(FormatHtmlPage, ShowsThePercentileAndItsBoundWhereTheyDiffer) {
    std::vector<BillRow> rows = Rows();
    rows[0].percentile = BillPercentile{8640,       69'300'000, 12'000'000, 80'100'000,
                                        69'300'000, 12'000'000, 80'100'000, 300};
    rows[1].percentile = BillPercentile{1440,       50'000'000,   9'000'000,    59'000'000,
                                        77'800'000, std::nullopt, std::nullopt, 1800};
    HtmlPageInfo info = Info();
    info.percentile = "95";
    const std::string page = FormatHtmlPage(info, {{"r", rows}}, Label);
    EXPECT_THAT(page, testing::HasSubstr("<th scope=\"col\">95th in</th>"));
    EXPECT_THAT(page,
                testing::HasSubstr("<td>8\u202f640</td><td><span title=\"69\u202f300\u202f000 "
                                   "bit/s\">69.3 Mbit/s</span></td><td><span title=\"12\u202f000"
                                   "\u202f000 bit/s\">12.0 Mbit/s</span></td><td><span title=\"80"
                                   "\u202f100\u202f000 bit/s\">80.1 Mbit/s</span></td><td>5-minute"
                                   "</td>"));
    EXPECT_THAT(page, testing::HasSubstr(
                          "<td><span title=\"50\u202f000\u202f000 bit/s\">50.0 Mbit/s</span><br>at "
                          "most <span title=\"77\u202f800\u202f000 bit/s\">77.8 Mbit/s</span></td>"
                          "<td><span title=\"9\u202f000\u202f000 bit/s\">9.0 Mbit/s</span><br>"
                          "bound unknown</td>"));
    EXPECT_THAT(page, testing::HasSubstr("<td>30-minute</td>"));
    // The third row has no percentile: a sample count of 0 and "none" in each rate cell.
    EXPECT_THAT(page, testing::HasSubstr("<td>0</td><td>none</td><td>none</td><td>none</td>"));
    // Only the second row's in has a bound of its own, drawn dashed.
    std::size_t dashed = 0;
    // Only a bound that differs from its percentile is drawn dashed, so one line in all.
    for (std::size_t at = 0; (at = page.find("stroke-dasharray", at)) != std::string::npos; ++at)
        ++dashed;
    EXPECT_EQ(dashed, 1u);
    EXPECT_THAT(page, testing::HasSubstr("<svg class=\"chart rates\" role=\"img\""));
}

TEST(FormatHtmlPage, StandsAlone) {
    const std::string page = FormatHtmlPage(Info(), {{"r", Rows()}}, Label);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">"));
    EXPECT_THAT(page, testing::HasSubstr("<meta charset=\"utf-8\">"));
    EXPECT_THAT(page, testing::HasSubstr("<meta name=\"viewport\""));
    EXPECT_THAT(page, testing::HasSubstr("@media print"));
    EXPECT_THAT(page, testing::HasSubstr("@media (max-width"));
    // Nothing may load from outside: no scripts, sources, links, CSS urls or imports, and no http
    // at all.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "http"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    EXPECT_THAT(page, testing::HasSubstr("<svg class=\"chart bars\" role=\"img\""));
    EXPECT_THAT(page, testing::HasSubstr("<title>Bytes in and out per period: r</title>"));
    EXPECT_THAT(page, testing::HasSubstr("<desc>3 periods, from p0 to p2"));
    // No percentile text, so no rate chart.
    EXPECT_EQ(page.find("rates"), std::string::npos); // no percentile asked for
}

// Two INT64_MAX counts sum to 2^64 − 2 = 18446744073709551614, more than a signed 64-bit total can
// hold.
TEST(FormatHtmlPage, TotalsBeyond64BitsStayExact) {
    const std::vector<BillRow> rows = {
        {"r", 0, kMonth, INT64_MAX, 0, kMonth, std::nullopt},
        {"r", kMonth, 2 * kMonth, INT64_MAX, 0, kMonth, std::nullopt}};
    EXPECT_THAT(FormatHtmlPage(Info(), {{"r", rows}}, Label),
                testing::HasSubstr("<th scope=\"row\">Total</th><td>18\u202f446\u202f744\u202f073"
                                   "\u202f709\u202f551\u202f614</td>"));
}

// Groups of three from the right, joined by U+202F, with the minus sign before the first group.
TEST(GroupedDigits, GroupsByThree) {
    EXPECT_EQ(GroupedDigits(0), "0");
    EXPECT_EQ(GroupedDigits(999), "999");
    EXPECT_EQ(GroupedDigits(1000), "1\u202f000");
    EXPECT_EQ(GroupedDigits(-1234567), "-1\u202f234\u202f567");
    EXPECT_EQ(GroupedDigits(INT64_MAX), "9\u202f223\u202f372\u202f036\u202f854\u202f775\u202f807");
}

} // namespace
} // namespace rodozez
