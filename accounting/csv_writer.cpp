// CSV: one line per row, fields quoted as RFC 4180 asks.
#include <algorithm>
#include <utility>

#include "exact_total.h"
#include "summary_formats.h"

namespace rodozez {
namespace {

void AppendCsvField(std::string& out, std::string_view field) {
    // A plain loop: find_first_of looks each byte up in the set, several times slower.
    const bool plain = std::none_of(field.begin(), field.end(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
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

void AppendOptional(std::string& out, const std::optional<std::int64_t>& value) {
    out += ',';
    if (value)
        AppendNumber(out, *value);
}

class CsvWriter final : public SummaryWriter {
public:
    CsvWriter(InstantText instantText, ShownPercentile percentile)
        : m_instantText(std::move(instantText)), m_percentile(std::move(percentile)) {}
    void Begin(std::string& out) override {
        out += "log,start,end,in_bytes,out_bytes,covered_seconds";
        if (m_percentile)
            out += ",samples,in_percentile_bps,out_percentile_bps,total_percentile_bps,"
                   "in_upper_bps,out_upper_bps,total_upper_bps,longest_stretch_seconds";
        out += '\n';
    }
    void Add(std::string& out, const LogSummary& log) override {
        std::string name;
        AppendCsvField(name, log.log);
        for (std::size_t i = 0; i < log.rows.size(); ++i) {
            const PeriodTotals& row = log.rows[i];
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
            if (m_percentile && i < log.percentiles.size())
                AppendFigures(out, log.percentiles[i]);
            out += '\n';
        }
    }
    void End(std::string&, const CombinedRows&) override {}

private:
    static void AppendFigures(std::string& out, const PercentileRow& figures) {
        out += ',';
        AppendNumber(out, static_cast<long long>(figures.samples));
        AppendOptional(out, figures.inPercentile);
        AppendOptional(out, figures.outPercentile);
        AppendOptional(out, figures.totalPercentile);
        AppendOptional(out, figures.inUpper);
        AppendOptional(out, figures.outUpper);
        AppendOptional(out, figures.totalUpper);
        out += ',';
        if (figures.longestStretchSeconds > 0)
            out += std::to_string(figures.longestStretchSeconds);
    }

    void AppendInstant(std::string& out, std::int64_t second) {
        m_scratch.clear();
        m_instantText(second, m_scratch);
        AppendCsvField(out, m_scratch);
    }

    InstantText m_instantText;
    ShownPercentile m_percentile;
    std::string m_scratch;
};

} // namespace

std::unique_ptr<SummaryWriter> MakeCsvWriter(InstantText instantText, ShownPercentile percentile) {
    return std::make_unique<CsvWriter>(std::move(instantText), std::move(percentile));
}

std::string FormatSummaryCsv(const std::vector<LogSummary>& logs, const InstantText& instantText) {
    CsvWriter writer(instantText, std::nullopt);
    std::string out;
    writer.Begin(out);
    for (const LogSummary& log : logs)
        writer.Add(out, log);
    writer.End(out, CombinedRows{});
    return out;
}

std::string CsvField(std::string_view field) {
    std::string out;
    AppendCsvField(out, field);
    return out;
}

} // namespace rodozez
