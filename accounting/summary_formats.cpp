#include "summary_formats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace rodozez {
namespace {

constexpr std::int64_t kBillion = 1'000'000'000'000'000'000; // 10^18

// An exact sum of any number of 64-bit values: high * 10^18 + low, low from 0 to 10^18 - 1.
// The table adds up logs and in + out, which may pass 2^63 where no single total does.
class WideTotal {
public:
    void Add(std::int64_t value) noexcept {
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
    std::string Text() const {
        if (m_high == 0)
            return std::to_string(m_low);
        if (m_high > 0)
            return std::to_string(m_high) + Padded(m_low);
        // Negative: the size is (-high - 1) * 10^18 + (10^18 - low), or -high * 10^18.
        const std::int64_t high = m_low == 0 ? -m_high : -m_high - 1;
        const std::int64_t low = m_low == 0 ? 0 : kBillion - m_low;
        return "-" + (high == 0 ? std::to_string(low) : std::to_string(high) + Padded(low));
    }
    long double Value() const noexcept {
        return static_cast<long double>(m_high) * 1e18L + static_cast<long double>(m_low);
    }

private:
    static std::string Padded(std::int64_t low) {
        std::string digits = std::to_string(low);
        return std::string(18 - digits.size(), '0') + digits;
    }
    std::int64_t m_high = 0;
    std::int64_t m_low = 0;
};

std::string CsvLine(const std::string& log, const PeriodTotals& row,
                    const InstantText& instantText) {
    return log + ',' + CsvField(instantText(row.start)) + ',' + CsvField(instantText(row.end)) +
           ',' + std::to_string(row.inBytes) + ',' + std::to_string(row.outBytes) + ',' +
           std::to_string(row.coveredSeconds) + '\n';
}

class CsvWriter final : public SummaryWriter {
public:
    explicit CsvWriter(InstantText instantText) : m_instantText(std::move(instantText)) {}
    void Begin(std::string& out) override {
        out += "log,start,end,in_bytes,out_bytes,covered_seconds\n";
    }
    void Add(std::string& out, const LogSummary& log) override {
        const std::string name = CsvField(log.log);
        for (const PeriodTotals& row : log.rows)
            out += CsvLine(name, row, m_instantText);
    }
    void End(std::string&) override {}

private:
    InstantText m_instantText;
};

class JsonWriter final : public SummaryWriter {
public:
    explicit JsonWriter(InstantText instantText) : m_instantText(std::move(instantText)) {}
    void Begin(std::string& out) override { out += '['; }
    void Add(std::string& out, const LogSummary& log) override {
        const std::string name = JsonString(log.log);
        for (const PeriodTotals& row : log.rows) {
            out += m_first ? "\n" : ",\n";
            m_first = false;
            out += "{\"log\":" + name + ",\"start\":" + JsonString(m_instantText(row.start)) +
                   ",\"end\":" + JsonString(m_instantText(row.end)) +
                   ",\"in_bytes\":" + std::to_string(row.inBytes) +
                   ",\"out_bytes\":" + std::to_string(row.outBytes) +
                   ",\"covered_seconds\":" + std::to_string(row.coveredSeconds) + '}';
        }
    }
    void End(std::string& out) override { out += m_first ? "]\n" : "\n]\n"; }

private:
    InstantText m_instantText;
    bool m_first = true;
};

// One line of the table before it is laid out: sums kept exact, the span for the covered share.
struct TableLine {
    std::string period;
    WideTotal in;
    WideTotal out;
    WideTotal both; // in + out
    WideTotal covered;
    long double span = 0; // seconds of the period, or of all its logs' rows together

    void Add(const PeriodTotals& row) {
        in.Add(row.inBytes);
        out.Add(row.outBytes);
        both.Add(row.inBytes);
        both.Add(row.outBytes);
        covered.Add(row.coveredSeconds);
        span += static_cast<long double>(row.end) - static_cast<long double>(row.start);
    }
};

// "  covered 87.5%" where the line's seconds are not all covered, rounded down so that a
// partly covered line never shows 100.0%.
std::string CoveredMark(const TableLine& line) {
    const long double covered = line.covered.Value();
    if (line.span <= 0 || covered >= line.span)
        return {};
    auto permille = static_cast<long long>(std::floor(covered * 1000 / line.span));
    permille = std::clamp(permille, 0LL, 999LL);
    return "  covered " + std::to_string(permille / 10) + '.' + std::to_string(permille % 10) + '%';
}

void Pad(std::string& out, const std::string& text, std::size_t width, bool right) {
    const std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (right)
        out.append(fill, ' ');
    out += text;
    if (!right)
        out.append(fill, ' ');
}

// Writes `lines` under `title`, each column as wide as its widest cell, and a blank line.
void WriteBlock(std::string& out, const std::string& title, const std::vector<TableLine>& lines) {
    constexpr int kColumns = 3;
    struct Cells {
        std::string numbers[kColumns];
        std::string figures[kColumns];
    };
    std::vector<Cells> cells;
    std::size_t periodWidth = 6; // "period"
    std::size_t numberWidth[kColumns] = {};
    std::size_t figureWidth[kColumns] = {};
    for (const TableLine& line : lines) {
        const WideTotal* totals[kColumns] = {&line.in, &line.out, &line.both};
        Cells c;
        for (int i = 0; i < kColumns; ++i) {
            c.numbers[i] = totals[i]->Text();
            c.figures[i] = ByteFigure(static_cast<double>(totals[i]->Value()));
            numberWidth[i] = std::max(numberWidth[i], c.numbers[i].size());
            figureWidth[i] = std::max(figureWidth[i], c.figures[i].size());
        }
        periodWidth = std::max(periodWidth, line.period.size());
        cells.push_back(std::move(c));
    }
    static const std::string kHeads[kColumns] = {"in", "out", "in + out"};
    out += title + '\n';
    std::string head;
    Pad(head, "period", periodWidth, false);
    for (int i = 0; i < kColumns; ++i) {
        head += "  ";
        Pad(head, kHeads[i], numberWidth[i] + 1 + figureWidth[i], true);
    }
    out += head + '\n';
    for (std::size_t row = 0; row < lines.size(); ++row) {
        Pad(out, lines[row].period, periodWidth, false);
        for (int i = 0; i < kColumns; ++i) {
            out += "  ";
            Pad(out, cells[row].numbers[i], numberWidth[i], true);
            out += ' ';
            Pad(out, cells[row].figures[i], figureWidth[i], true);
        }
        out += CoveredMark(lines[row]);
        out += '\n';
    }
    out += '\n';
}

class TextWriter final : public SummaryWriter {
public:
    TextWriter(PeriodText periodText, const PeriodCalendar& calendar, bool severalLogs)
        : m_periodText(std::move(periodText)), m_calendar(calendar), m_severalLogs(severalLogs) {}

    void Begin(std::string&) override {}

    void Add(std::string& out, const LogSummary& log) override {
        std::vector<TableLine> lines;
        TableLine total{"total", {}, {}, {}, {}, 0};
        for (const PeriodTotals& row : log.rows) {
            lines.push_back({m_periodText(row.start, row.end), {}, {}, {}, {}, 0});
            lines.back().Add(row);
            total.Add(row);
            if (m_severalLogs) {
                Group& group = m_groups[m_calendar.PeriodStart(row.start)];
                group.start = std::min(group.start, row.start);
                group.end = std::max(group.end, row.end);
                group.line.Add(row);
                m_overall.Add(row);
            }
        }
        if (lines.empty())
            lines.push_back({"no entries in the range", {}, {}, {}, {}, 0});
        else if (lines.size() > 1)
            lines.push_back(std::move(total));
        WriteBlock(out, log.title, lines);
    }

    void End(std::string& out) override {
        if (!m_severalLogs)
            return;
        std::vector<TableLine> lines;
        for (auto& [key, group] : m_groups) {
            group.line.period = m_periodText(group.start, group.end);
            lines.push_back(std::move(group.line));
        }
        m_groups.clear();
        m_overall.period = "overall";
        lines.push_back(std::move(m_overall));
        WriteBlock(out, "all logs", lines);
    }

private:
    struct Group {
        std::int64_t start = std::numeric_limits<std::int64_t>::max();
        std::int64_t end = std::numeric_limits<std::int64_t>::min();
        TableLine line;
    };
    PeriodText m_periodText;
    const PeriodCalendar& m_calendar;
    bool m_severalLogs;
    std::map<std::int64_t, Group> m_groups; // by the start of the calendar's period
    TableLine m_overall;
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
    if (field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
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
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        const std::size_t length = Utf8Length(text);
        if (length == 0) {
            json += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c < 0x20) {
            json += "\\u00";
            json += kHex[c >> 4];
            json += kHex[c & 0xF];
        } else {
            json.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return json + '"';
}

std::string ByteFigure(double bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    const double size = std::fabs(bytes);
    if (size < 1024)
        return std::to_string(static_cast<long long>(bytes)) + " B";
    double scaled = bytes / 1024;
    std::size_t unit = 0;
    while (std::fabs(scaled) >= 1024 && unit + 1 < std::size(kUnits)) {
        scaled /= 1024;
        ++unit;
    }
    // Written by hand: printf's decimal mark follows the process's locale.
    const auto hundredths = static_cast<long long>(std::llround(std::fabs(scaled) * 100));
    const long long fraction = hundredths % 100;
    return std::string(scaled < 0 ? "-" : "") + std::to_string(hundredths / 100) + '.' +
           (fraction < 10 ? "0" : "") + std::to_string(fraction) + ' ' + kUnits[unit];
}

} // namespace rodozez
