/*
 * Turns the summaries of logs into CSV, JSON or an aligned text table, all behind the
 * SummaryWriter interface, whose Begin, Add for each log and End a caller invokes in that order on
 * one output string. The CSV and JSON writers print one record per period row, with instants
 * rendered by a caller-given InstantText and escaped for the format. The JSON writer remembers
 * across logs whether a row has been written, so commas fall between rows. The text writer gathers
 * each log's rows in a TableBlock to size its columns and, with several logs, folds rows into
 * groups keyed by the calendar's period start, printed at End as an "all logs" block. Sums over
 * logs are kept exact in WideTotal, a two-part decimal total, because they can pass 64 bits.
 */
#include "summary_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace rodozez {
namespace {

// A power of ten, so a WideTotal's low part prints as exactly 18 digits after the high part, and
// two low parts add up below 2^63.
constexpr std::int64_t kBillion = 1'000'000'000'000'000'000; // 10^18

void AppendNumber(std::string& out, long long value) {
    char digits[24];
    // A long long needs at most 20 characters (19 digits and a sign), so the 24-byte buffer always
    // holds the result.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// `value` (0 to 10^18 - 1) with leading zeros to 18 digits.
void AppendPadded(std::string& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // Example: 5 is one digit, so 17 zeros go before it, giving 000000000000000005.
    out.append(18 - static_cast<std::size_t>(end - digits), '0');
    out.append(digits, end);
}

// An exact sum of any number of 64-bit values: high * 10^18 + low, low from 0 to 10^18 - 1.
// The table adds up logs and in + out, which may pass 2^63 where no single total does.
class WideTotal {
public:
    void Add(std::int64_t value) noexcept {
        // Division truncates toward zero, so a negative value leaves a negative low. The branch
        // below borrows one from high to move low into 0 to 10^18 - 1. Example: -5 gives high 0
        // and low -5, then low 10^18 - 5 and high -1.
        std::int64_t high = value / kBillion;
        std::int64_t low = value % kBillion; // -(10^18 - 1) to 10^18 - 1
        if (low < 0) {
            low += kBillion;
            --high;
        }
        m_low += low; // below 2 * 10^18 < 2^63
        if (m_low >= kBillion) {
            m_low -= kBillion;
            ++high;
        }
        m_high += high; // 10^18 a step: 9 * 10^18 additions before it could overflow
    }
    void AppendText(std::string& out) const {
        // A non-negative total prints high, then low padded to 18 digits so its zeros are kept:
        // high 2 and low 5 give 2000000000000000005. With high 0, low prints unpadded.
        if (m_high >= 0) {
            if (m_high > 0) {
                AppendNumber(out, m_high);
                AppendPadded(out, m_low);
            } else {
                AppendNumber(out, m_low);
            }
            return;
        }
        // Negative: the size is (-high - 1) * 10^18 + (10^18 - low), or -high * 10^18.
        const std::int64_t high = m_low == 0 ? -m_high : -m_high - 1;
        const std::int64_t low = m_low == 0 ? 0 : kBillion - m_low;
        out += '-';
        if (high == 0) {
            AppendNumber(out, low);
        } else {
            AppendNumber(out, high);
            AppendPadded(out, low);
        }
    }
    long double Value() const noexcept {
        // An approximation, used here only for the byte figure and the covered share, where exact
        // digits are not needed.
        return static_cast<long double>(m_high) * 1e18L + static_cast<long double>(m_low);
    }

private:
    std::int64_t m_high = 0;
    std::int64_t m_low = 0;
};

// Appends "512 B", "1.50 KiB" and so on (see ByteFigure), written by hand: printf's decimal mark
// would follow the process's locale.
void AppendByteFigure(std::string& out, double bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    // Below 1024 in size, the count is cut toward zero and printed without decimals, e.g. 512 B,
    // or -3 B for -3.7.
    if (std::fabs(bytes) < 1024) {
        AppendNumber(out, static_cast<long long>(bytes));
        out += " B";
        return;
    }
    double scaled = bytes / 1024;
    std::size_t unit = 0;
    // Divides until the size is below 1024 or the last unit, EiB, is reached. Larger values then
    // show more integer digits in EiB.
    while (std::fabs(scaled) >= 1024 && unit + 1 < std::size(kUnits)) {
        scaled /= 1024;
        ++unit;
    }
    // Rounds the size to hundredths and writes the sign apart. Example: 1536 bytes scale to 1.5,
    // hundredths 150, text 1.50 KiB.
    const long long hundredths = std::llround(std::fabs(scaled) * 100);
    if (scaled < 0)
        out += '-';
    AppendNumber(out, hundredths / 100);
    out += '.';
    out += static_cast<char>('0' + hundredths % 100 / 10);
    out += static_cast<char>('0' + hundredths % 10);
    out += ' ';
    out += kUnits[unit];
}

void AppendCsvField(std::string& out, std::string_view field) {
    // A plain loop: find_first_of looks each byte up in the set, several times slower.
    const bool plain = std::none_of(field.begin(), field.end(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    // A field holding a comma, quote, CR or LF is wrapped in quotes with each quote doubled, so
    // a"b is written as "a""b". Any other field goes out as it is.
    if (plain) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Declared here for JsonWriter; defined further down beside Utf8Length.
void AppendJsonString(std::string& out, std::string_view text);

class CsvWriter final : public SummaryWriter {
public:
    explicit CsvWriter(InstantText instantText) : m_instantText(std::move(instantText)) {}
    void Begin(std::string& out) override {
        out += "log,start,end,in_bytes,out_bytes,covered_seconds\n";
    }
    void Add(std::string& out, const LogSummary& log) override {
        // The log's name is escaped once and copied into each of its rows.
        std::string name;
        AppendCsvField(name, log.log);
        for (const PeriodTotals& row : log.rows) {
            out += name;
            out += ',';
            AppendInstant(out, row.start);
            out += ',';
            AppendInstant(out, row.end);
            out += ',';
            AppendNumber(out, row.inBytes);
            out += ',';
            AppendNumber(out, row.outBytes);
            out += ',';
            AppendNumber(out, row.coveredSeconds);
            out += '\n';
        }
    }
    void End(std::string&) override {}

private:
    // The scratch string is cleared and reused for each instant, and the instant's text is then
    // quoted like any other CSV field.
    void AppendInstant(std::string& out, std::int64_t second) {
        m_scratch.clear();
        m_instantText(second, m_scratch);
        AppendCsvField(out, m_scratch);
    }

    InstantText m_instantText;
    std::string m_scratch;
};

class JsonWriter final : public SummaryWriter {
public:
    explicit JsonWriter(InstantText instantText) : m_instantText(std::move(instantText)) {}
    void Begin(std::string& out) override { out += '['; }
    void Add(std::string& out, const LogSummary& log) override {
        std::string name;
        AppendJsonString(name, log.log);
        for (const PeriodTotals& row : log.rows) {
            // m_first is shared across logs, so a comma goes between any two rows whatever log
            // they come from. The output is [ followed by one row per line.
            out += m_first ? "\n" : ",\n";
            m_first = false;
            out += "{\"log\":";
            out += name;
            out += ",\"start\":";
            AppendInstant(out, row.start);
            out += ",\"end\":";
            AppendInstant(out, row.end);
            out += ",\"in_bytes\":";
            AppendNumber(out, row.inBytes);
            out += ",\"out_bytes\":";
            AppendNumber(out, row.outBytes);
            out += ",\"covered_seconds\":";
            AppendNumber(out, row.coveredSeconds);
            out += '}';
        }
    }
    // With no rows at all the output is []. Otherwise the closing bracket goes on its own line
    // after the last row.
    void End(std::string& out) override { out += m_first ? "]\n" : "\n]\n"; }

private:
    void AppendInstant(std::string& out, std::int64_t second) {
        m_scratch.clear();
        m_instantText(second, m_scratch);
        AppendJsonString(out, m_scratch);
    }

    InstantText m_instantText;
    std::string m_scratch;
    bool m_first = true;
};

// The totals of one line of the table, kept exact, and its seconds for the covered share.
struct TableLine {
    WideTotal in;
    WideTotal out;
    WideTotal both; // in + out
    WideTotal covered;
    long double span = 0; // seconds of the period, or of all its logs' rows together

    // Covered seconds summed over several logs may pass 64 bits, so they too go into a WideTotal.
    void Add(const PeriodTotals& row) {
        in.Add(row.inBytes);
        out.Add(row.outBytes);
        both.Add(row.inBytes);
        both.Add(row.outBytes);
        covered.Add(row.coveredSeconds);
        // Each bound is converted before subtracting, because end - start of a row cut to an open
        // range can exceed INT64_MAX.
        span += static_cast<long double>(row.end) - static_cast<long double>(row.start);
    }
};

// Appends "  covered 87.5%" where the line's seconds are not all covered, rounded down so that
// a partly covered line never shows 100.0%.
void AppendCoveredMark(std::string& out, const TableLine& line) {
    const long double covered = line.covered.Value();
    // No mark for a line with no seconds, or one fully covered. Out-of-order entries can push
    // covered above span, which also shows no mark.
    if (line.span <= 0 || covered >= line.span)
        return;
    // Example: 7 of 8 seconds covered gives permille 875, shown as 87.5%. The clamp keeps a
    // near-full share at 999, shown as 99.9%.
    auto permille = static_cast<long long>(std::floor(covered * 1000 / line.span));
    permille = std::clamp(permille, 0LL, 999LL);
    out += "  covered ";
    AppendNumber(out, permille / 10);
    out += '.';
    out += static_cast<char>('0' + permille % 10);
    out += '%';
}

// The lines of one block of the table, gathered so that each column can be as wide as its
// widest cell. The cells' texts go into one buffer that is reused from block to block, so a
// line costs no allocation.
class TableBlock {
public:
    static constexpr int kColumns = 3;              // in, out, in + out
    static constexpr int kCells = 2 + 2 * kColumns; // period, number and figure each, mark

    // Starts a new block but keeps the buffers' capacity. The period column starts 6 wide so the
    // heading "period" fits.
    void Clear() {
        m_text.clear();
        m_cellEnds.clear();
        std::fill(std::begin(m_widths), std::end(m_widths), 0);
        m_widths[0] = 6; // "period"
    }

    // `period` must not lie in this block's own buffer.
    void AddLine(std::string_view period, const TableLine& line) {
        // Appending may reallocate m_text, which would leave a view into it dangling; hence the
        // rule above.
        m_text += period;
        EndCell(0);
        // Each line yields exactly kCells cells in a fixed order. Write relies on this to find a
        // cell's column as its index modulo kCells.
        const WideTotal* totals[kColumns] = {&line.in, &line.out, &line.both};
        for (int i = 0; i < kColumns; ++i) {
            totals[i]->AppendText(m_text);
            EndCell(1 + 2 * i);
            AppendByteFigure(m_text, static_cast<double>(totals[i]->Value()));
            EndCell(2 + 2 * i);
        }
        AppendCoveredMark(m_text, line);
        EndCell(kCells - 1);
    }

    void Write(std::string& out, std::string_view title) const {
        static constexpr std::string_view kHeads[kColumns] = {"in", "out", "in + out"};
        out += title;
        out += '\n';
        Pad(out, "period", m_widths[0], false);
        for (int i = 0; i < kColumns; ++i) {
            out += "  ";
            // Each heading spans its number cell, one space and its figure cell, and is
            // right-aligned over all three.
            Pad(out, kHeads[i], m_widths[1 + 2 * i] + 1 + m_widths[2 + 2 * i], true);
        }
        out += '\n';
        std::size_t start = 0;
        // Cells are cut out of m_text by their recorded end offsets; each starts where the
        // previous one ended.
        for (std::size_t cell = 0; cell < m_cellEnds.size(); ++cell) {
            const auto column = static_cast<int>(cell % kCells);
            const std::string_view text(m_text.data() + start, m_cellEnds[cell] - start);
            start = m_cellEnds[cell];
            // The coverage mark ends the line unpadded; it is empty on fully covered lines.
            if (column == kCells - 1) {
                out += text;
                out += '\n';
                continue;
            }
            // A number cell (odd column) stands two spaces after the previous cell, and a figure
            // one space after its number. Only the period column is left-aligned.
            if (column > 0)
                out += column % 2 == 1 ? "  " : " ";
            Pad(out, text, m_widths[column], column > 0);
        }
        out += '\n';
    }

private:
    // Records the cell's end and widens its column to the cell's length, measured from the
    // previous cell's end.
    void EndCell(int column) {
        const std::size_t start = m_cellEnds.empty() ? 0 : m_cellEnds.back();
        m_widths[column] = std::max(m_widths[column], m_text.size() - start);
        m_cellEnds.push_back(m_text.size());
    }

    static void Pad(std::string& out, std::string_view text, std::size_t width, bool right) {
        // A text wider than the column gets no fill; it is not cut.
        const std::size_t fill = width > text.size() ? width - text.size() : 0;
        if (right)
            out.append(fill, ' ');
        out += text;
        if (!right)
            out.append(fill, ' ');
    }

    std::string m_text;
    std::vector<std::size_t> m_cellEnds;
    std::size_t m_widths[kCells] = {};
};

class TextWriter final : public SummaryWriter {
public:
    TextWriter(PeriodText periodText, const PeriodCalendar& calendar, bool severalLogs)
        : m_periodText(std::move(periodText)), m_calendar(calendar), m_severalLogs(severalLogs) {}

    void Begin(std::string&) override {}

    void Add(std::string& out, const LogSummary& log) override {
        // A log with no rows gets a note and adds nothing to the groups or the overall line.
        if (log.rows.empty()) {
            out += log.title;
            out += "\nno entries in the range\n\n";
            return;
        }
        m_block.Clear();
        TableLine total;
        // Rows come oldest first, so the period totals are met in order: a hint moving along
        // them finds each row's group without a search.
        auto group = m_groups.begin();
        for (const PeriodTotals& row : log.rows) {
            TableLine line;
            line.Add(row);
            m_period.clear();
            m_periodText(row.start, row.end, m_period);
            m_block.AddLine(m_period, line);
            total.Add(row);
            if (m_severalLogs) {
                // Rows are grouped by the calendar period that holds their start, so rows of one
                // period from several logs, even when cut differently, land in one group.
                const std::int64_t key = m_calendar.PeriodStart(row.start);
                // If the hint is already past the key, a search places it. If it is at or before
                // the key, it walks forward to the first group not below the key.
                if (group == m_groups.end() || group->first > key)
                    group = m_groups.lower_bound(key);
                while (group != m_groups.end() && group->first < key)
                    ++group;
                if (group == m_groups.end() || group->first != key)
                    group = m_groups.emplace_hint(group, key, Group{});
                // The group's bounds widen to cover every row it takes, since rows cut to
                // different ranges may start and end at different seconds.
                group->second.start = std::min(group->second.start, row.start);
                group->second.end = std::max(group->second.end, row.end);
                group->second.line.Add(row);
                m_overall.Add(row);
            }
        }
        // The total line is added only when there are two or more rows; with one row it would
        // repeat that row.
        if (log.rows.size() > 1)
            m_block.AddLine("total", total);
        m_block.Write(out, log.title);
    }

    void End(std::string& out) override {
        if (!m_severalLogs)
            return;
        m_block.Clear();
        // Lists one line per group in order of period start, then the overall line.
        for (const auto& [key, group] : m_groups) {
            m_period.clear();
            m_periodText(group.start, group.end, m_period);
            m_block.AddLine(m_period, group.line);
        }
        m_block.AddLine("overall", m_overall);
        m_block.Write(out, "all logs");
        m_groups.clear();
    }

private:
    struct Group {
        // The bounds start at opposite extremes, so the first row's min and max set them.
        std::int64_t start = std::numeric_limits<std::int64_t>::max();
        std::int64_t end = std::numeric_limits<std::int64_t>::min();
        TableLine line;
    };
    PeriodText m_periodText;
    const PeriodCalendar& m_calendar;
    bool m_severalLogs;
    std::map<std::int64_t, Group> m_groups; // by the start of the calendar's period
    TableLine m_overall;
    TableBlock m_block;
    std::string m_period;
};

} // namespace

std::unique_ptr<SummaryWriter> MakeCsvWriter(InstantText instantText) {
    return std::make_unique<CsvWriter>(std::move(instantText));
}

std::unique_ptr<SummaryWriter> MakeJsonWriter(InstantText instantText) {
    return std::make_unique<JsonWriter>(std::move(instantText));
}

std::unique_ptr<SummaryWriter> MakeTextWriter(PeriodText periodText, const PeriodCalendar& calendar,
                                              bool severalLogs) {
    return std::make_unique<TextWriter>(std::move(periodText), calendar, severalLogs);
}

// Runs one CsvWriter through Begin, Add for each log, and End into a fresh string. An empty list
// gives only the header.
std::string FormatSummaryCsv(const std::vector<LogSummary>& logs, const InstantText& instantText) {
    CsvWriter writer(instantText);
    std::string out;
    writer.Begin(out);
    for (const LogSummary& log : logs)
        writer.Add(out, log);
    writer.End(out);
    return out;
}

std::string CsvField(std::string_view field) {
    std::string out;
    AppendCsvField(out, field);
    return out;
}

namespace {

// The length of the UTF-8 sequence at the start of `text` (1 to 4), or 0 when it is not one:
// a stray continuation byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80; // the lowest and highest second byte the lead allows
    unsigned high = 0xBF;
    if (lead < 0x80)
        return 1;
    // Leads C0 and C1 could only start overlong two-byte forms, so two-byte sequences start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be A0 or more, or the form is overlong. After ED it must
        // be at most 9F, which keeps out the surrogates U+D800 to U+DFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 the second byte must be at least 90 (otherwise overlong). After F4 it must be
        // at most 8F, the limit of U+10FFFF. Leads above F4 fall to the refusal below.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size test comes first, so a sequence cut short by the end of text is refused before any
    // byte beyond it is read.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        const std::size_t length = Utf8Length(text);
        // An invalid byte becomes U+FFFD and only that byte is skipped. The next byte is tried as
        // a new start, so the output stays valid UTF-8.
        if (length == 0) {
            out += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        // Only a one-byte sequence can match these tests, since the lead of a longer one is C2 or
        // above. Longer sequences are copied whole below.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    out += '"';
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

std::string ByteFigure(double bytes) {
    std::string out;
    AppendByteFigure(out, bytes);
    return out;
}

} // namespace rodozez
