// CSV: one line per row, fields quoted as RFC 4180 asks.
#include <algorithm>
#include <utility>

#include "exact_total.h"
#include "row_block.h"
#include "summary_formats.h"

namespace rodozez {
namespace {

// Only a field holding a comma, quote, CR or LF is quoted, with inner quotes doubled: a"b becomes
// "a""b"; every other field, including an empty one, is appended as it is.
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

// The comma is written even when the value is absent, so every line keeps the header's column
// count with an empty field in place of the number.
void PutOptional(RowBlock& block, const std::optional<std::int64_t>& value) {
    block.Put(',');
    if (value)
        block.PutNumber(*value);
}

// Begin writes the header line, Add writes one line per period row of a log, and End writes
// nothing, since the CSV carries no combined totals.
class CsvWriter final : public SummaryWriter {
public:
    CsvWriter(InstantText instantText, ShownPercentile percentile)
        : m_instants(std::move(instantText), AppendCsvField), m_percentile(std::move(percentile)) {}
    void Begin(std::string& out) override {
        out += "log,start,end,in_bytes,out_bytes,covered_seconds";
        // The eight figure columns appear only when a percentile is shown, matching PutFigures'
        // eight fields.
        if (m_percentile)
            out += ",samples,in_percentile_bps,out_percentile_bps,total_percentile_bps,"
                   "in_upper_bps,out_upper_bps,total_upper_bps,longest_stretch_seconds";
        out += '\n';
    }
    void Add(std::string& out, const LogSummary& log) override {
        // The log's name is quoted once and reused for each of its rows.
        std::string name;
        AppendCsvField(name, log.log);
        RowBlock block(out);
        for (std::size_t i = 0; i < log.rows.size(); ++i) {
            const PeriodTotals& row = log.rows[i];
            block.Put(name);
            block.Put(',');
            m_instants.Put(block, row.start);
            block.Put(',');
            m_instants.Put(block, row.end);
            block.Put(',');
            block.PutNumber(row.inBytes);
            block.Put(',');
            block.PutNumber(row.outBytes);
            block.Put(',');
            block.PutNumber(row.coveredSeconds);
            if (m_percentile && i < log.percentiles.size())
                PutFigures(block, log.percentiles[i]);
            block.Put('\n');
        }
        block.Flush();
    }
    void End(std::string&, const CombinedRows&) override {}

private:
    static void PutFigures(RowBlock& block, const PercentileRow& figures) {
        block.Put(',');
        block.PutNumber(static_cast<std::int64_t>(figures.samples));
        PutOptional(block, figures.inPercentile);
        PutOptional(block, figures.outPercentile);
        PutOptional(block, figures.totalPercentile);
        PutOptional(block, figures.inUpper);
        PutOptional(block, figures.outUpper);
        PutOptional(block, figures.totalUpper);
        block.Put(',');
        // A longest stretch of zero or less is left as an empty field.
        if (figures.longestStretchSeconds > 0)
            block.PutNumber(figures.longestStretchSeconds);
    }

    LastInstant m_instants; // a row's end is the next row's start
    ShownPercentile m_percentile;
};

} // namespace

std::unique_ptr<SummaryWriter> MakeCsvWriter(InstantText instantText, ShownPercentile percentile) {
    return std::make_unique<CsvWriter>(std::move(instantText), std::move(percentile));
}

// Builds a CsvWriter without percentile figures; End receives empty combined rows because this
// writer ignores them.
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
