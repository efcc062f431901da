// JSON: one array of objects, one object a line; always valid JSON, whatever the bytes of a name.
#include <utility>

#include "exact_total.h"
#include "summary_formats.h"

namespace rodozez {
namespace {

// The length of the UTF-8 sequence at the start of `text` (1 to 4), or 0 when it is not one:
// a stray continuation byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // text must not be empty, because the lead byte is read before any size check;
    // AppendJsonString calls this only while text has bytes left.
    const unsigned lead = byte(0);
    std::size_t length = 0;
    // Only the second byte's range depends on the lead; the third and fourth need only be
    // continuation bytes.
    unsigned low = 0x80; // the lowest and highest second byte the lead allows
    unsigned high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrower ranges reject what the lead alone cannot. After E0, the range rules out
        // overlong three-byte forms. After ED, it rules out surrogates. After F0, it rules out
        // overlong four-byte forms. After F4, it rules out code points above U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Thanks to short-circuiting, the size is checked before byte(1) is read. A sequence cut off
    // by the end of the text is therefore invalid rather than read past.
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
        // One invalid byte becomes one escaped U+FFFD, and the following bytes are tried again.
        // The output stays valid JSON whatever the input bytes.
        if (length == 0) {
            out += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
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
            // Printable ASCII and whole multi-byte sequences are copied raw rather than escaped.
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    out += '"';
}

void AppendOptional(std::string& out, const char* key, const std::optional<std::int64_t>& value) {
    // The key carries its own leading comma, quotes and colon. A missing value is written as null,
    // so every object has the same keys.
    out += key;
    if (value)
        AppendNumber(out, *value);
    else
        out += "null";
}

class JsonWriter final : public SummaryWriter {
public:
    JsonWriter(InstantText instantText, ShownPercentile percentile)
        : m_instantText(std::move(instantText)), m_percentile(std::move(percentile)) {}
    void Begin(std::string& out) override { out += '['; }
    void Add(std::string& out, const LogSummary& log) override {
        std::string name;
        // A log's name is escaped once and reused for each of its rows.
        AppendJsonString(name, log.log);
        for (std::size_t i = 0; i < log.rows.size(); ++i) {
            const PeriodTotals& row = log.rows[i];
            // m_first spans all logs, so a comma precedes every object but the very first. End
            // then closes with "]" alone when nothing was written.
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
            // Figures are added only when a percentile is shown and this row has them. The
            // estimate belongs only to the row whose index it names.
            if (m_percentile && i < log.percentiles.size())
                AppendFigures(out, log.percentiles[i],
                              log.estimate && log.estimate->row == i ? &*log.estimate : nullptr);
            out += '}';
        }
    }
    void End(std::string& out, const CombinedRows&) override { out += m_first ? "]\n" : "\n]\n"; }

private:
    void AppendFigures(std::string& out, const PercentileRow& figures,
                       const RowEstimate* estimate) const {
        out += ",\"samples\":";
        AppendNumber(out, static_cast<long long>(figures.samples));
        AppendOptional(out, ",\"in_percentile_bps\":", figures.inPercentile);
        AppendOptional(out, ",\"out_percentile_bps\":", figures.outPercentile);
        AppendOptional(out, ",\"total_percentile_bps\":", figures.totalPercentile);
        AppendOptional(out, ",\"in_upper_bps\":", figures.inUpper);
        AppendOptional(out, ",\"out_upper_bps\":", figures.outUpper);
        AppendOptional(out, ",\"total_upper_bps\":", figures.totalUpper);
        // A longest stretch of 0 is written as null rather than as a length.
        AppendOptional(out, ",\"longest_stretch_seconds\":",
                       figures.longestStretchSeconds > 0
                           ? std::optional<std::int64_t>(
                                 static_cast<std::int64_t>(figures.longestStretchSeconds))
                           : std::nullopt);
        out += ",\"percentile\":";
        // The percentile's text is written as given, without quotes.
        out += m_percentile->Text();
        AppendOptional(out, ",\"in_estimate_bytes\":", estimate ? estimate->inBytes : std::nullopt);
        AppendOptional(out,
                       ",\"out_estimate_bytes\":", estimate ? estimate->outBytes : std::nullopt);
    }

    void AppendInstant(std::string& out, std::int64_t second) {
        // The scratch string is reused for every instant to spare an allocation per row. It is
        // cleared before each call, and what instantText leaves in it is then escaped as a JSON
        // string.
        m_scratch.clear();
        m_instantText(second, m_scratch);
        AppendJsonString(out, m_scratch);
    }

    InstantText m_instantText;
    ShownPercentile m_percentile;
    std::string m_scratch;
    bool m_first = true;
};

} // namespace

std::unique_ptr<SummaryWriter> MakeJsonWriter(InstantText instantText, ShownPercentile percentile) {
    return std::make_unique<JsonWriter>(std::move(instantText), std::move(percentile));
}

std::string JsonString(std::string_view text) {
    std::string out;
    // The text as a quoted JSON string, escaped and with invalid UTF-8 bytes replaced, exactly as
    // the writer writes names and instants.
    AppendJsonString(out, text);
    return out;
}

} // namespace rodozez
