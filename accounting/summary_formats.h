#pragma once
// The ways a summary is written out: CSV and JSON for programs, a table for people. The command
// line and the window's "Save as CSV" both write through these, so both give the same bytes.
// Instants and periods are named by functions the caller hands in, so no zone is known here.
// One printer per output format: csv_writer.cpp, json_writer.cpp, table_writer.cpp. They only
// display: the rows come from the summary (summary_run.h), combined there when there are several
// logs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rate_percentile.h"
#include "summary.h"
#include "summary_run.h"

namespace rodozez {

// One log's summary: the rows SummarizeLog gave, and how the log is named.
struct LogSummary {
    std::string log;   // in CSV and JSON: the path as given, or the target's name
    std::string title; // in the table: the same, or the target's Title
    std::vector<PeriodTotals> rows;
    // With a percentile: one per row, and the running period's estimate (LogResult's).
    std::vector<PercentileRow> percentiles{};
    std::optional<RowEstimate> estimate{};
};

// The billing figures to show, when a percentile was asked for; without one every format writes
// what it wrote before percentiles existed.
using ShownPercentile = std::optional<Percentile>;

// How the table writes bytes for people: 1024-based (KiB, MiB) or 1000-based (kB, MB).
enum class ByteUnits { Iec, Si };

// Appends the text of an instant (Unix seconds) to `out`, e.g. "2026-03-29T00:00:00+01:00".
using InstantText = std::function<void(std::int64_t second, std::string& out)>;

// Appends the text of a period [start, end) in the table to `out`, e.g. "2026-03-29".
using PeriodText = std::function<void(std::int64_t start, std::int64_t end, std::string& out)>;

// Writes the logs' summaries one log at a time, appending to `out`, so that the output of many
// logs need not be held at once: Begin, then Add for each log that was summed, then End.
class SummaryWriter {
public:
    virtual ~SummaryWriter() = default;
    virtual void Begin(std::string& out) = 0;
    virtual void Add(std::string& out, const LogSummary& log) = 0;
    virtual void End(std::string& out, const CombinedRows& combined) = 0;
};

// CSV: the line "log,start,end,in_bytes,out_bytes,covered_seconds", then one line per row; each
// line ends with "\n". Fields are quoted as RFC 4180 asks (see CsvField); start and end are
// written by `instantText`.
// With a percentile, each line goes on with "samples,in_percentile_bps,out_percentile_bps,
// total_percentile_bps,in_upper_bps,out_upper_bps,total_upper_bps,longest_stretch_seconds",
// fields left empty where a figure is unknown or the row has no samples.
std::unique_ptr<SummaryWriter> MakeCsvWriter(InstantText instantText,
                                             ShownPercentile percentile = {});

// JSON: one array of objects with the CSV's six keys, numbers as JSON integers, one object a
// line. With a percentile, also the CSV's further keys (null where unknown), "percentile": P, and
// "in_estimate_bytes" and "out_estimate_bytes", null but in the row estimated.
std::unique_ptr<SummaryWriter> MakeJsonWriter(InstantText instantText,
                                              ShownPercentile percentile = {});

// The table for people: for each log its title, then per row the period (`periodText`), in, out
// and in + out in bytes with a 1024-based figure, and a mark with the covered share where the
// log does not cover the whole row; a total line when a log has several rows. With
// `severalLogs`, a last block shows the combined rows End is given, per period and overall.
// With a percentile, each row goes on with the percentile of in, out and in + out, each with its
// bound where it differs ("69.3 Mbit/s, at most 77.8"), and the longest stretch its figures
// come from ("30-minute rows"); a log's block ends with its estimate, when it has one.
std::unique_ptr<SummaryWriter> MakeTextWriter(PeriodText periodText, bool severalLogs,
                                              ShownPercentile percentile = {},
                                              ByteUnits units = ByteUnits::Iec);

// The whole CSV of `logs`, as MakeCsvWriter writes it.
std::string FormatSummaryCsv(const std::vector<LogSummary>& logs, const InstantText& instantText);

// `field` as one CSV field: unchanged, or in double quotes with each quote doubled when it holds
// a comma, a quote, a carriage return or a line feed.
std::string CsvField(std::string_view field);

// `text` as a JSON string, quotes included: quote, backslash and control characters escaped;
// bytes that are not UTF-8 become U+FFFD, so the output is always valid JSON.
std::string JsonString(std::string_view text);

// "95th", "1st", "22nd", "99.9th": the percentile as people say it, as the table heads its
// columns.
std::string PercentileName(const Percentile& percentile);

// A percentile's cell in the table: "69.3 Mbit/s", then ", at most 77.8" where the bound from
// MRTG's maxima differs (its unit only where it is another), ", bound unknown" where no bound is
// known; "-" without samples. The window writes its cells with it too.
void AppendRateCellText(std::string& out, const std::optional<std::int64_t>& percentile,
                        const std::optional<std::int64_t>& upper);

// The longest stretch a row's figures come from, as MRTG's rows are called: "5-minute rows",
// "30-minute rows", "2-hour rows", "1-day rows"; nothing for 0.
void AppendResolutionText(std::string& out, std::uint64_t seconds);

// A byte count in 1024-based units with two decimals: "512 B", "1.50 KiB", "2.00 GiB"; up to
// "EiB". Negative counts keep their sign.
std::string ByteFigure(double bytes);

} // namespace rodozez
