#pragma once
// The monitoring check of a billing period: a byte quota held against the total so far and the
// estimate for the whole period, a committed rate held against the percentile (or its upper
// bound), and the age of the newest entry. One line comes out, as monitoring systems read a
// plugin's answer: "RODOZEZ <STATUS> - <text for a person> | <performance data>".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "period_estimate.h" // EstimatePeriodBytes, which the check holds against its quota

#include "bill_row.h"
#include "check_range.h"

namespace rodozez {

// The statuses in the order of their exit codes.
enum class CheckStatus { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

// What a quota or a committed rate counts: incoming, outgoing, both added, or the larger of the
// two.
enum class CheckOf { In, Out, Total, Max };

struct CheckThresholds {
    CheckOf quotaOf = CheckOf::Total;
    std::optional<CheckRange> warningBytes;
    std::optional<CheckRange> criticalBytes;
    CheckOf rateOf = CheckOf::Max;
    std::optional<CheckRange> warningRate; // bits per second
    std::optional<CheckRange> criticalRate;
    std::optional<CheckRange> warningAge; // seconds
    std::optional<CheckRange> criticalAge;
    std::string percentile = "95";  // as given, for the labels
    std::int64_t stepSeconds = 300; // stretches longer than this make the percentile a floor
};

// One log or combined bill in its current period.
struct CheckLog {
    std::string name;
    // Set when the log could not be summed: its message. The rest is then not read.
    std::string error;
    BillRow row;                  // the period so far, cut to the range
    std::int64_t periodStart = 0; // the whole calendar period [start, end)
    std::int64_t periodEnd = 0;
    int day = 0;                        // the day of the period "now" falls on, 1 first; 0: none
    int days = 0;                       // the days in the period
    std::optional<std::int64_t> newest; // the newest entry's stamp, Unix seconds
};

struct CheckResult {
    CheckStatus status = CheckStatus::Unknown;
    std::string line; // without its line break
};

// Evaluates every threshold given on every log at `now` (Unix seconds). Without thresholds the
// status is OK and the line carries the figures. The status is the worst of all checks and
// logs, CRITICAL above WARNING above UNKNOWN above OK: a log that cannot be read is UNKNOWN
// with its message, but does not hide another log's alert. No logs is UNKNOWN.
CheckResult EvaluateTrafficCheck(const std::vector<CheckLog>& logs,
                                 const CheckThresholds& thresholds, std::int64_t now);

// The answer when the check cannot run at all (a bad option, an unreadable configuration).
CheckResult UnknownCheckResult(std::string_view message);

// The status as the plugin's answer names it: "OK", "WARNING", "CRITICAL", "UNKNOWN".
std::string_view CheckStatusName(CheckStatus status);

// The process's exit code for `status`: 0, 1, 2 or 3.
int CheckExitCode(CheckStatus status);

// "95th", "99.9th", "1st", "2nd", "3rd", "11th": the percentile as given, as an ordinal.
std::string PercentileOrdinal(std::string_view percentile);

} // namespace rodozez
