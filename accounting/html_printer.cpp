/*
 * Builds one page that needs no other file from a list of bills. FormatHtmlPage writes the head
 * with the inline style, then for each bill a section holding a bar chart of bytes, a chart of
 * percentile rates where HasPercentile allows, and a table of the same figures. The period labels
 * are made once per bill through the caller's periodText, in row order, and the charts and the
 * table index them like the rows. SlotsFor sets the layout shared by both charts, and each chart
 * scales its highest value to kPlotHeight. Caller text goes through HtmlEscape, and counts go
 * through GroupedDigits or WideDigits.
 */
#include "html_printer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "summary_formats.h" // ByteFigure
#include "traffic_check.h"   // PercentileOrdinal
#include "units.h"           // BitRateFigure
#include "wide_int.h"

namespace rodozez {
namespace {

// Fill colours with a contrast above 4.5:1 on white, told apart also by position (in left of
// out in each period) and by the legend, for readers who do not tell the hues apart.
constexpr std::string_view kInColour = "#1f62b4";
// The same two hues are repeated in kStyle's .key.in and .key.out rules for the legend squares, so
// a change here must be made there too.
constexpr std::string_view kOutColour = "#b8430b";

// The chart's own units; the page scales it to its width.
constexpr int kLeft = 88;
// The plot's baseline is kTop + kPlotHeight = 212. The period labels sit 16 units below it inside
// kBottom, so every chart is 12 + 200 + 36 = 248 units high. kLeft leaves room for the axis
// figures, which are right-aligned at kLeft - 6.
constexpr int kTop = 12;
constexpr int kPlotHeight = 200;
constexpr int kBottom = 36;
// The chart's width is kLeft + n * slot + kRight, so the last slot ends kRight short of the edge,
// where the grid lines also stop.
constexpr int kRight = 12;

// Each period's slot, wide enough for its label under it up to a year of months; narrower
// beyond, with a label under every few.
struct Slots {
    // The width given to one period in chart units; slot i starts at kLeft + i * slot.
    int slot;
    // The width of each of the two bars. In ends at the slot's middle and out starts there.
    int bar;
    // A period's label is drawn when its index modulo this is zero, so it must never be zero.
    std::size_t labelEvery;
    int width; // of the whole chart
};

// One per bill row, at the same index, made once and shared by both charts and the table.
struct Label {
    std::string period;
};

// The slots of n periods. Labels are written under every period whose label fits beside its
// neighbours' (a character of the 12-unit text is about 7 units wide), so that a month of days
// is labelled every other day rather than in one smudge.
Slots SlotsFor(std::size_t n, const std::vector<Label>& labels) {
    // With 31 periods whose longest label is 10 characters: few is false, so slot is 32. Fitting
    // is (70 + 8 + 31) / 32 = 3, and (31 + 11) / 12 = 3, so labelEvery is 3, bar is 12 and width
    // is 88 + 992 + 12 = 1092.
    const bool few = n <= 12;
    const int slot = few ? 64 : 32;
    std::size_t longest = 0;
    for (const Label& label : labels)
        longest = std::max(longest, label.period.size());
    // This is the label's estimated width plus an 8-unit gap, in slots, rounded up. With no labels
    // it comes to 1.
    const std::size_t fitting =
        (longest * 7 + 8 + static_cast<std::size_t>(slot) - 1) / static_cast<std::size_t>(slot);
    // The (n + 11) / 12 term keeps at most about twelve labels once there are more than twelve
    // periods. The 1 keeps labelEvery from being zero.
    return {slot, few ? 20 : 12, std::max<std::size_t>({1, fitting, few ? 1 : (n + 11) / 12}),
            kLeft + static_cast<int>(n) * slot + kRight};
}

// The chart keeps its drawn size within 0.75 to 1.5 times its own units, so its text stays
// readable; its figure scrolls sideways where the window is narrower.
std::string ChartOpening(std::string_view cls, int width, int height) {
    // The limits use integer division: a width of 1092 gives a min-width of 819px and a max-width
    // of 1638px. The class name goes in unescaped; the callers pass only "bars" or "rates".
    return "<figure>\n<svg class=\"chart " + std::string(cls) + "\" role=\"img\" viewBox=\"0 0 " +
           std::to_string(width) + " " + std::to_string(height) +
           "\" style=\"min-width: " + std::to_string(width * 3 / 4) +
           "px; max-width: " + std::to_string(width * 3 / 2) + "px\">\n";
}

// The print block lets tables and figures show whole rather than in a scrolled box, and asks the
// browser to print the fill colours that the legend relies on.
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
body { margin: 0 auto; max-width: 72rem; padding: 1rem; font-family: system-ui, sans-serif;
  line-height: 1.4; color: #1a1a1a; background: #fff; }
h1 { font-size: 1.5rem; margin: 0 0 .5rem; overflow-wrap: anywhere; }
h2 { font-size: 1.25rem; margin: 2rem 0 .5rem; overflow-wrap: anywhere; }
.about { margin: 0; color: #333; }
figure { margin: 0 0 1rem; overflow-x: auto; }
svg.chart { display: block; width: 100%; height: auto; }
svg text { font-size: 12px; fill: #333; }
.axis { stroke: #555; stroke-width: 1; }
.grid { stroke: #ccc; stroke-width: 1; }
figcaption { font-size: .9rem; }
.key { margin: 0 .2em 0 1em; font-weight: bold; }
.key.in { color: #1f62b4; }
.key.out { color: #b8430b; }
.table-wrap { overflow-x: auto; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
caption { text-align: left; font-weight: bold; padding: .25rem 0; }
th, td { padding: .25rem .6rem; border-bottom: 1px solid #bbb; text-align: right;
  white-space: nowrap; }
thead th { vertical-align: bottom; border-bottom: 2px solid #555; }
tbody th { text-align: left; font-weight: normal; }
tfoot th, tfoot td { font-weight: bold; border-top: 2px solid #555; }
@media (max-width: 40rem) {
  body { padding: .5rem; }
  th, td { padding: .2rem .35rem; font-size: .85rem; }
}
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  section { break-inside: avoid; }
  .table-wrap { overflow: visible; }
  figure { overflow: visible; }
  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
)";

// Every piece of caller text written into the page goes through here.
void AppendEscaped(std::string& out, std::string_view text) {
    out += HtmlEscape(text);
}

// A coordinate with two decimals, written without the process's locale.
std::string Coordinate(double value) {
    // The value is rounded to hundredths before splitting, so 123.456 becomes 12346 and is written
    // "123.46". 12.5 gives "12.5" and 3.0 gives "3".
    const long long hundredths = std::llround(value * 100);
    std::string text = std::to_string(hundredths / 100);
    const long long rest = hundredths % 100;
    if (rest != 0) {
        text += '.';
        text += static_cast<char>('0' + rest / 10);
        // A trailing zero in the hundredths is dropped, so a rest of 50 writes only ".5".
        if (rest % 10 != 0)
            text += static_cast<char>('0' + rest % 10);
    }
    return text;
}

std::string WideDigits(WideInt value) {
    // Values that fit in int64 go to GroupedDigits. Larger totals, possible when many rows are
    // summed, are written digit by digit below.
    if (value >= 0 && value <= std::numeric_limits<std::int64_t>::max())
        return GroupedDigits(static_cast<std::int64_t>(value));
    std::string digits;
    // Digits come out least significant first, so each one is inserted at the front.
    for (WideInt rest = value; rest > 0; rest /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A narrow space goes before every digit that has a multiple of three digits from it to
        // the end. With 19 digits, the first group holds a single digit.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += "\u202f";
        grouped += digits[i];
    }
    return grouped;
}

std::string Covered(const BillRow& row) {
    const std::int64_t length = row.end - row.start;
    // A period of no length, or one whose covered seconds reach its length, reads "all" without
    // dividing.
    if (length <= 0 || row.coveredSeconds >= length)
        return "all";
    // Tenths of a per cent, rounded down so that a gap never reads as "100.0 %".
    const auto tenths =
        static_cast<std::int64_t>(static_cast<WideInt>(row.coveredSeconds) * 1000 / length);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
}

std::string Resolution(const std::optional<std::int64_t>& seconds) {
    if (!seconds)
        return "none";
    const std::int64_t s = *seconds;
    // The largest unit that divides the seconds evenly is used: 7200 gives "2-hour", 300 gives
    // "5-minute" and 90 gives "90-second".
    if (s % 86400 == 0)
        return std::to_string(s / 86400) + "-day";
    if (s % 3600 == 0)
        return std::to_string(s / 3600) + "-hour";
    if (s % 60 == 0)
        return std::to_string(s / 60) + "-minute";
    return std::to_string(s) + "-second";
}

// "69.3 Mbit/s", with "at most 77.8 Mbit/s" below it where the bound differs; the exact figure
// in bits per second is the title, shown on pointing at it.
std::string Rate(std::int64_t value) {
    return "<span title=\"" + GroupedDigits(value) + " bit/s\">" + BitRateFigure(value) + "</span>";
}

std::string RateCell(const std::optional<std::int64_t>& value,
                     const std::optional<std::int64_t>& upper) {
    std::string cell = "<td>";
    if (!value)
        cell += "unknown";
    else
        cell += Rate(*value);
    // This gives three cases. When the bound differs from the value, it goes on a second line.
    // When there is no bound, the cell says so. When the bound equals the value, only the value is
    // shown. With no value at all, nothing but "unknown" is written.
    if (value && upper && *upper != *value)
        cell += "<br>at most " + Rate(*upper);
    else if (value && !upper)
        cell += "<br>bound unknown";
    return cell + "</td>";
}

bool HasPercentile(const HtmlPageInfo& info, const HtmlBill& bill) {
    // A percentile must have been asked for and at least one row must carry figures. This decides
    // both whether the rate chart is drawn and whether the table has its five extra columns.
    return !info.percentile.empty() &&
           std::any_of(bill.rows.begin(), bill.rows.end(),
                       [](const BillRow& row) { return row.percentile.has_value(); });
}

void AppendBarChart(std::string& out, const HtmlBill& bill, const std::vector<Label>& labels) {
    const std::size_t n = bill.rows.size();
    std::int64_t top = 0;
    for (const BillRow& row : bill.rows)
        top = std::max({top, row.inBytes, row.outBytes});
    const Slots slots = SlotsFor(n, labels);
    const int width = slots.width;
    // When every count is zero, the scale is 0, so every bar has zero height at the baseline
    // instead of dividing by zero.
    const double scale = top > 0 ? kPlotHeight / static_cast<double>(top) : 0;
    const int baseline = kTop + kPlotHeight;

    out += ChartOpening("bars", width, kTop + kPlotHeight + kBottom);
    out += "<title>Bytes in and out per period: ";
    AppendEscaped(out, bill.title);
    out += "</title>\n<desc>";
    // The first and last labels are read only when there are periods. FormatHtmlPage already skips
    // empty bills, but this keeps the function usable alone.
    if (n == 0) {
        out += "No periods.";
    } else {
        out += std::to_string(n) + (n == 1 ? " period" : " periods") + ", from ";
        AppendEscaped(out, labels.front().period);
        out += " to ";
        AppendEscaped(out, labels.back().period);
        out += "; the highest bar is " + ByteFigure(static_cast<double>(top)) +
               ". The table below gives every figure.";
    }
    out += "</desc>\n";
    // Grid lines at the top and the middle, labelled, so the heights can be read off.
    for (int part = 2; part >= 1; --part) {
        const int y = baseline - kPlotHeight * part / 2;
        out += "<line class=\"grid\" x1=\"" + std::to_string(kLeft) + "\" x2=\"" +
               std::to_string(width - kRight) + "\" y1=\"" + std::to_string(y) + "\" y2=\"" +
               std::to_string(y) + "\"/>\n";
        out += "<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" + std::to_string(y + 4) +
               "\" text-anchor=\"end\">" + ByteFigure(static_cast<double>(top) * part / 2) +
               "</text>\n";
    }
    out += "<line class=\"axis\" x1=\"" + std::to_string(kLeft) + "\" x2=\"" +
           std::to_string(width - kRight) + "\" y1=\"" + std::to_string(baseline) + "\" y2=\"" +
           std::to_string(baseline) + "\"/>\n";
    for (std::size_t i = 0; i < n; ++i) {
        const BillRow& row = bill.rows[i];
        const int slot = kLeft + static_cast<int>(i) * slots.slot;
        const struct {
            std::string_view name;
            std::string_view cls;
            std::string_view colour;
            std::int64_t bytes;
            int x;
        } bars[] = {{"In", "bar-in", kInColour, row.inBytes, slot + slots.slot / 2 - slots.bar},
                    {"Out", "bar-out", kOutColour, row.outBytes, slot + slots.slot / 2}};
        for (const auto& bar : bars) {
            // With a highest count of 1000 bytes, a row of 250 bytes gives h = 50, so its rect
            // starts at y = 162 and reaches the baseline at 212.
            const double h = static_cast<double>(bar.bytes) * scale;
            out += "<rect class=\"" + std::string(bar.cls) + "\" x=\"" + std::to_string(bar.x) +
                   "\" y=\"" + Coordinate(baseline - h) + "\" width=\"" +
                   std::to_string(slots.bar) + "\" height=\"" + Coordinate(h) + "\" fill=\"" +
                   std::string(bar.colour) + "\"><title>" + std::string(bar.name) + ", ";
            AppendEscaped(out, labels[i].period);
            out += ": " + GroupedDigits(bar.bytes) + (bar.bytes == 1 ? " byte (" : " bytes (") +
                   ByteFigure(static_cast<double>(bar.bytes)) + ")</title></rect>\n";
        }
        // Labels are thinned by labelEvery, but every bar keeps a title with its period, so no
        // figure is left unnamed.
        if (i % slots.labelEvery == 0) {
            out += "<text x=\"" + std::to_string(slot + slots.slot / 2) + "\" y=\"" +
                   std::to_string(baseline + 16) + "\" text-anchor=\"middle\">";
            AppendEscaped(out, labels[i].period);
            out += "</text>\n";
        }
    }
    // The legend squares are hidden from screen readers; the words "in" and "out" carry the
    // meaning.
    out +=
        "</svg>\n<figcaption><span class=\"key in\" aria-hidden=\"true\">\u25a0</span>in <span "
        "class=\"key "
        "out\" aria-hidden=\"true\">\u25a0</span>out, bytes per period</figcaption>\n</figure>\n";
}

void AppendRateChart(std::string& out, const HtmlPageInfo& info, const HtmlBill& bill,
                     const std::vector<Label>& labels) {
    const std::size_t n = bill.rows.size();
    std::int64_t top = 0;
    // Upper bounds count towards the highest value too, so the dashed lines also fit inside the
    // plot.
    for (const BillRow& row : bill.rows)
        if (row.percentile)
            for (const auto& v : {row.percentile->inBps, row.percentile->outBps,
                                  row.percentile->inUpperBps, row.percentile->outUpperBps})
                if (v)
                    top = std::max(top, *v);
    const Slots slots = SlotsFor(n, labels);
    const int width = slots.width;
    const double scale = top > 0 ? kPlotHeight / static_cast<double>(top) : 0;
    const int baseline = kTop + kPlotHeight;
    // The ordinal made from the asked percentile names the chart, its lines and the legend.
    const std::string name = PercentileOrdinal(info.percentile);

    out += ChartOpening("rates", width, kTop + kPlotHeight + kBottom);
    out += "<title>";
    AppendEscaped(out, name);
    out += " percentile of the rates in and out per period: ";
    AppendEscaped(out, bill.title);
    out += "</title>\n<desc>A level line per period for in and for "
           "out; a dashed line above it where averaged rows leave the percentile a floor and "
           "MRTG's maxima give an upper bound. The highest is " +
           BitRateFigure(top) + ". The table below gives every figure.</desc>\n";
    for (int part = 2; part >= 1; --part) {
        const int y = baseline - kPlotHeight * part / 2;
        out += "<line class=\"grid\" x1=\"" + std::to_string(kLeft) + "\" x2=\"" +
               std::to_string(width - kRight) + "\" y1=\"" + std::to_string(y) + "\" y2=\"" +
               std::to_string(y) + "\"/>\n<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" +
               std::to_string(y + 4) + "\" text-anchor=\"end\">" + BitRateFigure(top * part / 2) +
               "</text>\n";
    }
    out += "<line class=\"axis\" x1=\"" + std::to_string(kLeft) + "\" x2=\"" +
           std::to_string(width - kRight) + "\" y1=\"" + std::to_string(baseline) + "\" y2=\"" +
           std::to_string(baseline) + "\"/>\n";
    for (std::size_t i = 0; i < n; ++i) {
        const int slot = kLeft + static_cast<int>(i) * slots.slot;
        // A row without figures leaves its slot empty but still gets its label below.
        if (const auto& p = bill.rows[i].percentile) {
            const struct {
                std::string_view name;
                std::string_view colour;
                std::optional<std::int64_t> value;
                std::optional<std::int64_t> upper;
            } lines[] = {{"in", kInColour, p->inBps, p->inUpperBps},
                         {"out", kOutColour, p->outBps, p->outUpperBps}};
            for (const auto& line : lines) {
                // Each segment spans the slot, inset 4 units on each side. Its class is "pct-" or
                // "upper-" followed by the direction, and kStyle has no rules for these, so the
                // colour comes from the stroke attribute.
                const auto segment = [&](std::int64_t value, bool dashed, std::string_view what) {
                    const std::string y = Coordinate(baseline - static_cast<double>(value) * scale);
                    out += "<line class=\"" + std::string(dashed ? "upper-" : "pct-") +
                           std::string(line.name) + "\" x1=\"" + std::to_string(slot + 4) +
                           "\" x2=\"" + std::to_string(slot + slots.slot - 4) + "\" y1=\"" + y +
                           "\" y2=\"" + y + "\" stroke=\"" + std::string(line.colour) +
                           "\" stroke-width=\"3\"" + (dashed ? " stroke-dasharray=\"4 3\"" : "") +
                           "><title>";
                    out += std::string(what) + " " + std::string(line.name) + ", ";
                    AppendEscaped(out, labels[i].period);
                    out += ": " + BitRateFigure(value) + "</title></line>\n";
                };
                if (line.value)
                    segment(*line.value, false, name);
                // A dashed bound is drawn only beside a value and only when it differs from it,
                // the same rule RateCell uses in the table.
                if (line.value && line.upper && *line.upper != *line.value)
                    segment(*line.upper, true, "upper bound of the " + name);
            }
        }
        if (i % slots.labelEvery == 0) {
            out += "<text x=\"" + std::to_string(slot + slots.slot / 2) + "\" y=\"" +
                   std::to_string(baseline + 16) + "\" text-anchor=\"middle\">";
            AppendEscaped(out, labels[i].period);
            out += "</text>\n";
        }
    }
    out += "</svg>\n<figcaption><span class=\"key in\" aria-hidden=\"true\">\u25a0</span>in <span "
           "class=\"key "
           "out\" aria-hidden=\"true\">\u25a0</span>out, " +
           name +
           " percentile per period; <span class=\"key upper\" aria-hidden=\"true\">- "
           "-</span>dashed: its upper "
           "bound</figcaption>\n</figure>\n";
}

void AppendTable(std::string& out, const HtmlPageInfo& info, const HtmlBill& bill,
                 const std::vector<Label>& labels) {
    const bool percentile = HasPercentile(info, bill);
    const std::string name = PercentileOrdinal(info.percentile);
    out += "<div class=\"table-wrap\">\n<table>\n<caption>Figures per period: ";
    AppendEscaped(out, bill.title);
    out += "</caption>\n<thead><tr><th scope=\"col\">Period</th><th scope=\"col\">In, "
           "bytes</th><th scope=\"col\">In</th><th scope=\"col\">Out, bytes</th><th "
           "scope=\"col\">Out</th><th scope=\"col\">Covered by entries</th>";
    if (percentile)
        out += "<th scope=\"col\">Samples</th><th scope=\"col\">" + name +
               " in</th><th scope=\"col\">" + name + " out</th><th scope=\"col\">" + name +
               " in + out</th><th scope=\"col\">Rows</th>";
    out += "</tr></thead>\n<tbody>\n";
    // The totals are summed in WideInt, since adding many int64 rows could overflow. They are
    // written with WideDigits.
    WideInt in = 0;
    WideInt outBytes = 0;
    for (std::size_t i = 0; i < bill.rows.size(); ++i) {
        const BillRow& row = bill.rows[i];
        in += row.inBytes;
        outBytes += row.outBytes;
        out += "<tr><th scope=\"row\">";
        AppendEscaped(out, labels[i].period);
        out += "</th><td>" + GroupedDigits(row.inBytes) + "</td><td>" +
               ByteFigure(static_cast<double>(row.inBytes)) + "</td><td>" +
               GroupedDigits(row.outBytes) + "</td><td>" +
               ByteFigure(static_cast<double>(row.outBytes)) + "</td><td>" + Covered(row) + "</td>";
        if (percentile) {
            // A row without figures is shown as a default BillPercentile, so the percentile
            // columns still appear and the cells line up.
            const BillPercentile p = row.percentile.value_or(BillPercentile{});
            out += "<td>" + GroupedDigits(p.samples) + "</td>";
            // With no samples, all three rate cells read "none" rather than RateCell's "unknown".
            if (p.samples == 0) {
                out += "<td>none</td><td>none</td><td>none</td>";
            } else {
                out += RateCell(p.inBps, p.inUpperBps);
                out += RateCell(p.outBps, p.outUpperBps);
                out += RateCell(p.totalBps, p.totalUpperBps);
            }
            out += "<td>" + Resolution(p.longestStretchSeconds) + "</td>";
        }
        out += "</tr>\n";
    }
    out += "</tbody>\n";
    // A single row is its own total, so the footer appears only from two rows on. Its empty cells
    // pad out the coverage column and the five percentile columns.
    if (bill.rows.size() > 1) {
        out += "<tfoot><tr><th scope=\"row\">Total</th><td>" + WideDigits(in) + "</td><td>" +
               ByteFigure(static_cast<double>(in)) + "</td><td>" + WideDigits(outBytes) +
               "</td><td>" + ByteFigure(static_cast<double>(outBytes)) + "</td><td></td>";
        if (percentile)
            out += "<td></td><td></td><td></td><td></td><td></td>";
        out += "</tr></tfoot>\n";
    }
    out += "</table>\n</div>\n";
}

} // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    // The escaped text is at least as long as the input, so this size is a lower bound that saves
    // the first reallocations.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            ++i;
            continue;
        case '<':
            out += "&lt;";
            ++i;
            continue;
        case '>':
            out += "&gt;";
            ++i;
            continue;
        case '"':
            out += "&quot;";
            ++i;
            continue;
        case '\'':
            out += "&#39;";
            ++i;
            continue;
        default:
            break;
        }
        // ASCII control bytes other than tab, LF and CR, and also DEL, each become a space. Other
        // ASCII bytes are copied as they are.
        if (c < 0x80) {
            // Control characters other than tab and line breaks are not allowed in a page.
            out += (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f
                       ? ' '
                       : static_cast<char>(c);
            ++i;
            continue;
        }
        // A UTF-8 sequence is copied whole when it is well formed (shortest form, no
        // surrogates, at most U+10FFFF), else its first byte becomes U+FFFD.
        const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
        // Lead bytes 0xC0 and 0xC1 can only start overlong forms, and leads above 0xF4 go beyond
        // U+10FFFF. The bound on i + length keeps the loop from reading past the end.
        bool valid = length > 0 && c >= 0xc2 && c <= 0xf4 && i + length <= text.size();
        std::uint32_t code = length == 2 ? c & 0x1fu : length == 3 ? c & 0x0fu : c & 0x07u;
        // The loop stops at the first byte that is not a continuation byte, while still building
        // the code point from each byte's low six bits.
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3fu);
        }
        if (valid)
            valid = (length != 3 || (code >= 0x800 && (code < 0xd800 || code > 0xdfff))) &&
                    (length != 4 || (code >= 0x10000 && code <= 0x10ffff));
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\ufffd";
            // Only the lead byte is replaced, so the bytes after it are examined again on their
            // own. The rejected ED A0 80 thus becomes three U+FFFD.
            ++i;
        }
    }
    return out;
}

std::string GroupedDigits(std::int64_t value) {
    const std::string digits = std::to_string(value);
    // The minus sign is copied apart from the digits so that it never counts towards a group:
    // -1234567 becomes "-1 234 567".
    const std::size_t sign = value < 0 ? 1 : 0;
    std::string grouped = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        // A space goes before a digit when the number of digits left, counted from it, is a
        // multiple of three. It never goes before the first digit.
        if (i > sign && (digits.size() - i) % 3 == 0)
            grouped += "\u202f";
        grouped += digits[i];
    }
    return grouped;
}

std::string FormatHtmlPage(const HtmlPageInfo& info, const std::vector<HtmlBill>& bills,
                           const HtmlPeriodText& periodText) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                      "<title>";
    AppendEscaped(out, info.title);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<header>\n<h1>";
    AppendEscaped(out, info.title);
    out += "</h1>\n<p class=\"about\">Range: ";
    AppendEscaped(out, info.range);
    out += "; clock: ";
    AppendEscaped(out, info.zone);
    out += "; written ";
    AppendEscaped(out, info.writtenAt);
    out += ".</p>\n</header>\n<main>\n";
    for (std::size_t b = 0; b < bills.size(); ++b) {
        const HtmlBill& bill = bills[b];
        // The ids run bill1, bill2 and so on. Each section points at its own heading through
        // aria-labelledby, so the ids must stay unique on the page.
        const std::string id = "bill" + std::to_string(b + 1);
        std::vector<Label> labels;
        labels.reserve(bill.rows.size());
        for (const BillRow& row : bill.rows)
            labels.push_back({periodText(row.start, row.end)});
        out += "<section aria-labelledby=\"" + id + "\">\n<h2 id=\"" + id + "\">";
        AppendEscaped(out, bill.title);
        out += "</h2>\n";
        // An empty bill gets a short notice in place of its charts and table, which need at least
        // one period to label.
        if (bill.rows.empty()) {
            out += "<p>No periods in the range.</p>\n</section>\n";
            continue;
        }
        AppendBarChart(out, bill, labels);
        // The bar chart and table are always written, but the rate chart only when there are
        // figures to draw.
        if (HasPercentile(info, bill))
            AppendRateChart(out, info, bill, labels);
        AppendTable(out, info, bill, labels);
        out += "</section>\n";
    }
    out += "</main>\n</body>\n</html>\n";
    return out;
}

} // namespace rodozez
