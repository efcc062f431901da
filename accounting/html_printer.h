#pragma once
// The summary as one web page for people: per log or combined bill a bar chart of in and out
// per period, the percentile where it was asked for, and a table of the same figures. The page
// stands alone (its style and charts inline, no script, nothing fetched), so that cron can write
// it into MRTG's web folder beside MRTG's own pages.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bill_row.h"
#include "summary_formats.h"

namespace rodozez {

// One log or combined bill, its rows oldest first.
struct HtmlBill {
    std::string title;
    std::vector<BillRow> rows;
};

// What the page says about itself; every text is escaped when written.
struct HtmlPageInfo {
    std::string title;      // the page's heading
    std::string range;      // the range summed, as the reader gave it
    std::string zone;       // the clock the periods follow
    std::string writtenAt;  // when the page was written
    std::string percentile; // "95", as given; empty when no percentile was asked for
    std::int64_t stepSeconds = 300;
};

// The text of a period [start, end) as the table names it, e.g. "2026-03".
using HtmlPeriodText = std::function<std::string(std::int64_t start, std::int64_t end)>;

// The whole page, UTF-8. Throws nothing of its own; `periodText` may throw.
std::string FormatHtmlPage(const HtmlPageInfo& info, const std::vector<HtmlBill>& bills,
                           const HtmlPeriodText& periodText);

// The page as one of the summary's printers: fed by the summary exactly as the CSV is, each
// log's rows kept (through BillRowOf) until End writes the whole page. Each log is one bill,
// titled with its title.
std::unique_ptr<SummaryWriter> MakeHtmlWriter(HtmlPageInfo info, HtmlPeriodText periodText);

// `text` safe inside an element or a quoted attribute: & < > " ' as references, and bytes that
// are not UTF-8 as U+FFFD.
std::string HtmlEscape(std::string_view text);

// A count with its digits in groups of three, set apart by a narrow no-break space (U+202F),
// as SI writes long numbers: "1 099 511 627 776".
std::string GroupedDigits(std::int64_t value);

} // namespace rodozez
