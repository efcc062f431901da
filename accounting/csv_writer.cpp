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

class CsvWriter final : public SummaryWriter {
public:
    explicit CsvWriter(InstantText instantText) : m_instantText(std::move(instantText)) {}
    void Begin(std::string& out) override {
        out += "log,start,end,in_bytes,out_bytes,covered_seconds\n";
    }
    void Add(std::string& out, const LogSummary& log) override {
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
    void End(std::string&, const CombinedRows&) override {}

private:
    void AppendInstant(std::string& out, std::int64_t second) {
        m_scratch.clear();
        m_instantText(second, m_scratch);
        AppendCsvField(out, m_scratch);
    }

    InstantText m_instantText;
    std::string m_scratch;
};

} // namespace

std::unique_ptr<SummaryWriter> MakeCsvWriter(InstantText instantText) {
    return std::make_unique<CsvWriter>(std::move(instantText));
}

std::string FormatSummaryCsv(const std::vector<LogSummary>& logs, const InstantText& instantText) {
    CsvWriter writer(instantText);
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
