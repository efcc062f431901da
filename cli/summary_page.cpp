/*
 * Builds the HTML summary's writer: it fills the page's own facts (percentile, sampling step,
 * title, range, zone, time of writing) and hands them to MakeHtmlWriter with a function that
 * writes each row's period text. PageWrittenAt supplies the time of writing.
 */
#include "summary_page.h"

#include <QDateTime>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "command_line.h"
#include "html_printer.h"

namespace rodozez {

std::int64_t PageWrittenAt() {
    const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
    if (!fixed)
        return QDateTime::currentSecsSinceEpoch();
    const std::string_view text(fixed);
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars stops at the first non-digit, so the end check refuses trailing text such as
    // "12x"; "-5" parses but is refused as negative.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0)
        throw UsageError{"invalid SOURCE_DATE_EPOCH '" + std::string(text) +
                         "': expected whole seconds since 1970"};
    return seconds;
}

std::unique_ptr<SummaryWriter>
MakeSummaryPageWriter(const QTimeZone& zone, const SummaryRange& range,
                      const SummaryCalendar& calendar, InstantText instantText,
                      ShownPercentile percentile, std::int64_t step) {
    HtmlPageInfo info;
    if (percentile)
        info.percentile = percentile->Text();
    info.stepSeconds = step;
    info.title = "Traffic summary";
    // With no start and no end, the range reads "the oldest entry to the newest entry".
    if (range.start)
        instantText(*range.start, info.range);
    else
        info.range = "the oldest entry";
    info.range += " to ";
    if (range.end)
        instantText(*range.end, info.range);
    else
        info.range += "the newest entry";
    info.zone = zone.id().toStdString();
    instantText(PageWrittenAt(), info.writtenAt);
    return MakeHtmlWriter(std::move(info),
                          [&calendar, instantText](std::int64_t start, std::int64_t end) {
                              std::string text;
                              AppendRowText(calendar, instantText, start, end, text);
                              return text;
                          });
}

} // namespace rodozez
