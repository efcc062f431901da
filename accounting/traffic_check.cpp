/*
 * Builds the one-line answer of a monitoring plugin for the current billing period of one or more
 * logs. EvaluateTrafficCheck runs CheckBytes, CheckRate and CheckAge on each log in that order,
 * and each adds its status, text and performance data items to a shared LogAnswer. The first
 * writes the opening figure of the text and the others append clauses starting with ", ". Statuses
 * only rise, through Worse, within a log and across logs. An error set on the log, or one thrown
 * while checking it, replaces that log's answer with UNKNOWN and the message.
 */
#include "traffic_check.h"

#include <algorithm>
#include <limits>

#include "summary_formats.h" // ByteFigure
#include "units.h"           // BitRateFigure
#include "wide_int.h"

namespace rodozez {
namespace {

// Bounds the in + out sum before it is taken.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// CRITICAL above WARNING above UNKNOWN above OK, so an unreadable log never hides another
// log's alert, and is never reported as OK.
int Severity(CheckStatus status) {
    // This rank is not the exit code: UNKNOWN exits with 3 but ranks below WARNING here.
    switch (status) {
    case CheckStatus::Ok:
        return 0;
    case CheckStatus::Unknown:
        return 1;
    case CheckStatus::Warning:
        return 2;
    case CheckStatus::Critical:
        return 3;
    }
    // A value outside the four named ones ranks like UNKNOWN.
    return 1;
}

CheckStatus Worse(CheckStatus a, CheckStatus b) {
    // On equal rank the first argument is kept.
    return Severity(a) >= Severity(b) ? a : b;
}

// Critical is tested first, so a value inside both ranges is CRITICAL; with no range given, or
// none alerting, the result is OK.
CheckStatus Evaluate(const CheckRange* warning, const CheckRange* critical, std::int64_t value) {
    if (critical && CheckRangeAlerts(*critical, value))
        return CheckStatus::Critical;
    if (warning && CheckRangeAlerts(*warning, value))
        return CheckStatus::Warning;
    return CheckStatus::Ok;
}

const CheckRange* Get(const std::optional<CheckRange>& range) {
    // The pointer refers into the optional and stays valid only while the optional lives, here the
    // thresholds passed to each Check.
    return range ? &*range : nullptr;
}

// The figure an alert's text shows as the limit: the critical range's upper end, else the
// warning's.
std::optional<std::int64_t> Limit(const std::optional<CheckRange>& warning,
                                  const std::optional<CheckRange>& critical) {
    // A critical range whose CheckRangeLimit is empty falls through to the warning's.
    if (critical)
        if (auto limit = CheckRangeLimit(*critical))
            return limit;
    if (warning)
        return CheckRangeLimit(*warning);
    return std::nullopt;
}

// The text of a name inside the plugin's line: a "|" would start the performance data and a
// line break would end the first line, so both become harmless characters.
std::string PlainText(std::string_view text) {
    std::string out;
    // The unsigned cast leaves bytes from 0x80 up as they are and turns only control characters
    // below 0x20 into spaces.
    for (const char c : text)
        out += c == '|' ? '/' : (static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    return out;
}

// A performance data label: quoted in single quotes (a quote inside doubled) unless it is made
// of letters, digits and "_.-" only; "=" cannot be written in a label at all.
std::string Label(std::string_view prefix, std::string_view metric) {
    // The prefix is a log's name, which may hold any text, so it is cleaned first; the metric is
    // appended as it is.
    std::string label = PlainText(prefix);
    if (!label.empty())
        label += '_';
    label += metric;
    // Done before the plain test, so "=" never reaches even a quoted label.
    std::replace(label.begin(), label.end(), '=', '_');
    const bool plain = std::all_of(label.begin(), label.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '-';
    });
    // "web_in" stays bare, while "my log_in" becomes "'my log_in'" and "it's_in" becomes
    // "'it''s_in'".
    if (plain)
        return label;
    std::string quoted = "'";
    for (const char c : label) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

// label=value[UOM];[warn];[crit];[min];[max], with 0 as the minimum of every figure here.
std::string PerfItem(const std::string& label, std::int64_t value, std::string_view unit,
                     const std::optional<CheckRange>& warning,
                     const std::optional<CheckRange>& critical) {
    // Without ranges an item reads like "total=1000B;;;0;", with empty warn and crit, 0 as the
    // minimum and no maximum.
    std::string item = label + "=" + std::to_string(value) + std::string(unit) + ";";
    if (warning)
        item += CheckRangeText(*warning);
    item += ';';
    if (critical)
        item += CheckRangeText(*critical);
    return item + ";0;";
}

std::string Bytes(std::int64_t bytes) {
    return ByteFigure(static_cast<double>(bytes));
}

// A limit as people write it: "2 TiB" rather than "2.00 TiB".
std::string LimitBytes(std::int64_t bytes) {
    std::string text = Bytes(bytes);
    // Removes only ".00" and keeps the space: "2.00 TiB" becomes "2 TiB", while "1.50 TiB" and
    // "512 B" stay as they are.
    const std::size_t zeros = text.find(".00 ");
    if (zeros != std::string::npos)
        text.erase(zeros, 3);
    return text;
}

// A committed rate as people write it: "100 Mbit/s" rather than "100.0 Mbit/s".
std::string LimitRate(std::int64_t bitsPerSecond) {
    std::string text = BitRateFigure(bitsPerSecond);
    // The same for rates: the first ".0 " loses its ".0".
    const std::size_t zero = text.find(".0 ");
    if (zero != std::string::npos)
        text.erase(zero, 2);
    return text;
}

std::string AgeText(std::int64_t seconds) {
    // Each unit starts at twice its size and the count is rounded down: 119 s, then "2 min"; 7199
    // s is "119 min", 7200 s "2 h", 172800 s "2 d".
    if (seconds < 120)
        return std::to_string(seconds) + " s";
    if (seconds < 120 * 60)
        return std::to_string(seconds / 60) + " min";
    if (seconds < 48 * 3600)
        return std::to_string(seconds / 3600) + " h";
    return std::to_string(seconds / 86400) + " d";
}

// "30-minute rows", "2-hour rows", "1-day rows": MRTG's steps as its users know them.
std::string ResolutionText(std::int64_t seconds) {
    // The largest unit that divides exactly: 1800 gives "30-minute rows", 90 gives "90-second
    // rows".
    if (seconds % 86400 == 0)
        return std::to_string(seconds / 86400) + "-day rows";
    if (seconds % 3600 == 0)
        return std::to_string(seconds / 3600) + "-hour rows";
    if (seconds % 60 == 0)
        return std::to_string(seconds / 60) + "-minute rows";
    return std::to_string(seconds) + "-second rows";
}

std::string Tag(CheckStatus status) {
    // OK adds nothing, so a clause is marked only when it alerts, as in " [WARNING]".
    return status == CheckStatus::Ok ? "" : " [" + std::string(CheckStatusName(status)) + "]";
}

std::string_view OfName(CheckOf of) {
    // The word used in performance data labels, as in "total_expected" or "committed_max".
    switch (of) {
    case CheckOf::In:
        return "in";
    case CheckOf::Out:
        return "out";
    case CheckOf::Total:
        return "total";
    case CheckOf::Max:
        return "max";
    }
    return "";
}

// One log's part of the answer.
struct LogAnswer {
    // Starts at OK, so Worse can only raise it.
    CheckStatus status = CheckStatus::Ok;
    std::string text;
    std::vector<std::string> perf;
};

struct Picked {
    std::int64_t value;
    std::string_view words; // how the text names it
};

// Max needs both directions and takes the larger, in on a tie, naming it by the direction it came
// from; any other choice needs only its own figure.
std::optional<Picked> Pick(CheckOf of, std::optional<std::int64_t> in,
                           std::optional<std::int64_t> out, std::optional<std::int64_t> total) {
    switch (of) {
    case CheckOf::In:
        return in ? std::optional<Picked>({*in, "in"}) : std::nullopt;
    case CheckOf::Out:
        return out ? std::optional<Picked>({*out, "out"}) : std::nullopt;
    case CheckOf::Total:
        return total ? std::optional<Picked>({*total, "in + out"}) : std::nullopt;
    case CheckOf::Max:
        if (!in || !out)
            return std::nullopt;
        return *in >= *out ? Picked{*in, "in"} : Picked{*out, "out"};
    }
    return std::nullopt;
}

void CheckBytes(const CheckLog& log, const CheckThresholds& t, const std::string& prefix,
                LogAnswer& answer) {
    const BillRow& row = log.row;
    // Checked before adding, so the sum cannot overflow; the throw ends this log as UNKNOWN in
    // EvaluateTrafficCheck.
    if (row.inBytes > kMax - row.outBytes)
        throw std::overflow_error("in + out bytes do not fit in 64 bits");
    const std::int64_t total = row.inBytes + row.outBytes;
    // All three figures are given here, so Pick has a value for each named CheckOf.
    const Picked used = *Pick(t.quotaOf, row.inBytes, row.outBytes, total);
    const std::int64_t length = log.periodEnd - log.periodStart;
    // The figure so far, estimated for the whole period from the seconds covered; it may be
    // absent, which the text reports.
    const std::optional<std::int64_t> expected =
        EstimatePeriodBytes(used.value, length, row.coveredSeconds);

    // The figure so far and the estimate are held against the same ranges, and the worse of the
    // two counts.
    const CheckStatus usedStatus = Evaluate(Get(t.warningBytes), Get(t.criticalBytes), used.value);
    const CheckStatus expectedStatus =
        expected ? Evaluate(Get(t.warningBytes), Get(t.criticalBytes), *expected) : CheckStatus::Ok;
    answer.status = Worse(answer.status, Worse(usedStatus, expectedStatus));

    std::string& text = answer.text;
    text += Bytes(used.value);
    // For Total the bare figure stands; otherwise the counted direction is named, and for Max it
    // is the larger one.
    if (t.quotaOf != CheckOf::Total)
        text += " " + std::string(used.words);
    const std::optional<std::int64_t> limit = Limit(t.warningBytes, t.criticalBytes);
    if (limit)
        text += " of " + LimitBytes(*limit);
    text += " used";
    if (log.days > 0)
        text += " on day " + std::to_string(log.day) + " of " + std::to_string(log.days);
    // The product goes through WideInt so that used * 100 cannot overflow; the percent is rounded
    // toward zero, so 1.5 TiB of 2 TiB gives "75 %".
    if (limit && *limit > 0)
        text += " (" +
                std::to_string(
                    static_cast<std::int64_t>(static_cast<WideInt>(used.value) * 100 / *limit)) +
                " %)";
    text += Tag(usedStatus);
    // A fully covered period shows no estimate clause, although the estimate still counts in the
    // status and the performance data.
    const bool whole = row.coveredSeconds >= length;
    if (!expected)
        text += ", no estimate yet";
    else if (!whole)
        text += ", " + Bytes(*expected) + " expected" + Tag(expectedStatus);

    // All three directions are always reported; only the counted one carries the thresholds.
    answer.perf.push_back(PerfItem(Label(prefix, "in"), row.inBytes, "B",
                                   t.quotaOf == CheckOf::In ? t.warningBytes : std::nullopt,
                                   t.quotaOf == CheckOf::In ? t.criticalBytes : std::nullopt));
    answer.perf.push_back(PerfItem(Label(prefix, "out"), row.outBytes, "B",
                                   t.quotaOf == CheckOf::Out ? t.warningBytes : std::nullopt,
                                   t.quotaOf == CheckOf::Out ? t.criticalBytes : std::nullopt));
    answer.perf.push_back(PerfItem(Label(prefix, "total"), total, "B",
                                   t.quotaOf == CheckOf::Total ? t.warningBytes : std::nullopt,
                                   t.quotaOf == CheckOf::Total ? t.criticalBytes : std::nullopt));
    // Max has no direction of its own, so its value gets a separate item with the thresholds.
    if (t.quotaOf == CheckOf::Max)
        answer.perf.push_back(
            PerfItem(Label(prefix, "max"), used.value, "B", t.warningBytes, t.criticalBytes));
    // The estimate's label follows the counted figure, as in "total_expected".
    if (expected)
        answer.perf.push_back(PerfItem(Label(prefix, std::string(OfName(t.quotaOf)) + "_expected"),
                                       *expected, "B", t.warningBytes, t.criticalBytes));
}

void CheckRate(const CheckLog& log, const CheckThresholds& t, const std::string& prefix,
               LogAnswer& answer) {
    // With rate thresholds, missing percentile data turns into UNKNOWN; without them it is silent.
    const bool asked = t.warningRate || t.criticalRate;
    const std::optional<BillPercentile>& p = log.row.percentile;
    const std::string name = PercentileOrdinal(t.percentile);
    if (!p || p->samples == 0) {
        if (asked) {
            answer.status = Worse(answer.status, CheckStatus::Unknown);
            answer.text += ", no samples for the " + name + " percentile yet [UNKNOWN]";
        }
        return;
    }
    // Labels follow the percentile as given: "95" gives "in_p95" and "total_p95_upper".
    const std::string metric = "p" + t.percentile;
    const auto perf = [&](std::string_view of, const std::optional<std::int64_t>& value) {
        if (value)
            answer.perf.push_back(PerfItem(Label(prefix, std::string(of) + "_" + metric), *value,
                                           "", std::nullopt, std::nullopt));
    };
    const auto perfUpper = [&](std::string_view of, const std::optional<std::int64_t>& value) {
        if (value)
            answer.perf.push_back(PerfItem(Label(prefix, std::string(of) + "_" + metric + "_upper"),
                                           *value, "", std::nullopt, std::nullopt));
    };
    // Whichever figures exist are reported, without thresholds.
    perf("in", p->inBps);
    perf("out", p->outBps);
    perf("total", p->totalBps);
    perfUpper("in", p->inUpperBps);
    perfUpper("out", p->outUpperBps);
    perfUpper("total", p->totalUpperBps);

    // Averaged rows hide the peaks: past the step the measured percentile can only be a floor,
    // so the alert is held against the bound from MRTG's maximum columns.
    const bool coarse = p->longestStretchSeconds && *p->longestStretchSeconds > t.stepSeconds;
    const std::optional<Picked> measured = Pick(t.rateOf, p->inBps, p->outBps, p->totalBps);
    const std::optional<Picked> upper =
        Pick(t.rateOf, p->inUpperBps, p->outUpperBps, p->totalUpperBps);
    // Nothing goes into the text when the counted figure is absent; for Max that happens when
    // either direction is missing.
    if (!measured)
        return;
    answer.text += ", " + name + " percentile " + std::string(measured->words) + " ";
    // With coarse rows and no bound, the measured floor is shown but cannot be judged, so a
    // requested rate gives UNKNOWN.
    if (coarse && !upper) {
        answer.text += BitRateFigure(measured->value) + " from " +
                       ResolutionText(*p->longestStretchSeconds) + ", its upper bound unknown";
        if (asked) {
            answer.status = Worse(answer.status, CheckStatus::Unknown);
            answer.text += " [UNKNOWN]";
        }
        return;
    }
    // A stretch longer than stepSeconds makes the measurement a floor. In that case the bound is
    // what the ranges judge and what the committed item carries; otherwise the measurement is.
    const Picked& held = coarse ? *upper : *measured;
    const CheckStatus status = Evaluate(Get(t.warningRate), Get(t.criticalRate), held.value);
    answer.status = Worse(answer.status, status);
    answer.text += coarse ? "at most " + BitRateFigure(held.value) : BitRateFigure(held.value);
    if (const std::optional<std::int64_t> limit = Limit(t.warningRate, t.criticalRate))
        answer.text += " of " + LimitRate(*limit);
    if (coarse)
        answer.text += " (" + BitRateFigure(measured->value) + " measured from " +
                       ResolutionText(*p->longestStretchSeconds) + ")";
    answer.text += Tag(status);
    // The committed item appears only when a rate threshold was given.
    if (asked)
        answer.perf.push_back(PerfItem(Label(prefix, "committed_" + std::string(OfName(t.rateOf))),
                                       held.value, "", t.warningRate, t.criticalRate));
}

void CheckAge(const CheckLog& log, const CheckThresholds& t, const std::string& prefix,
              std::int64_t now, LogAnswer& answer) {
    const bool asked = t.warningAge || t.criticalAge;
    // A log with no entries has no age; only a requested age turns that into UNKNOWN.
    if (!log.newest) {
        if (asked) {
            answer.status = Worse(answer.status, CheckStatus::Unknown);
            answer.text += ", no entries [UNKNOWN]";
        }
        return;
    }
    // A stamp a little ahead of this clock (another machine's) is fresh, not an alert.
    const std::int64_t age = std::max<std::int64_t>(0, now - *log.newest);
    const CheckStatus status = Evaluate(Get(t.warningAge), Get(t.criticalAge), age);
    answer.status = Worse(answer.status, status);
    // The age clause appears when requested or alerting, but its item is always reported.
    if (asked || status != CheckStatus::Ok)
        answer.text += ", newest entry " + AgeText(age) + " old" + Tag(status);
    answer.perf.push_back(PerfItem(Label(prefix, "age"), age, "s", t.warningAge, t.criticalAge));
}

} // namespace

CheckResult EvaluateTrafficCheck(const std::vector<CheckLog>& logs,
                                 const CheckThresholds& thresholds, std::int64_t now) {
    // An empty list has no status to combine, so it answers UNKNOWN at once.
    if (logs.empty())
        return UnknownCheckResult("no log to check");
    CheckStatus status = CheckStatus::Ok;
    std::string text;
    std::string perf;
    for (const CheckLog& log : logs) {
        LogAnswer answer;
        // Labels carry the log's name only when several logs share the line, so a single log's
        // items read plain "in", "out" and so on.
        const std::string prefix = logs.size() > 1 ? log.name : "";
        try {
            // A log's own error goes through the same catch as a thrown one.
            if (!log.error.empty())
                throw std::runtime_error(log.error);
            CheckBytes(log, thresholds, prefix, answer);
            CheckRate(log, thresholds, prefix, answer);
            CheckAge(log, thresholds, prefix, now, answer);
        } catch (const std::exception& error) {
            // The whole answer is replaced, so no partial figures sit beside the error message.
            answer.status = CheckStatus::Unknown;
            answer.text = error.what();
            answer.perf.clear();
        }
        status = Worse(status, answer.status);
        if (!text.empty())
            text += "; ";
        // Both the name and the text pass through PlainText, so neither can start the performance
        // data or break the line.
        text += PlainText(log.name) + ": " + PlainText(answer.text);
        for (const std::string& item : answer.perf)
            perf += (perf.empty() ? "" : " ") + item;
    }
    // For example "RODOZEZ WARNING - a: ...; b: ... | a_in=... b_in=...".
    std::string line = "RODOZEZ " + std::string(CheckStatusName(status)) + " - " + text;
    if (!perf.empty())
        line += " | " + perf;
    return {status, line};
}

CheckResult UnknownCheckResult(std::string_view message) {
    // The message is cleaned like any text in the answer.
    return {CheckStatus::Unknown, "RODOZEZ UNKNOWN - " + PlainText(message)};
}

std::string_view CheckStatusName(CheckStatus status) {
    switch (status) {
    case CheckStatus::Ok:
        return "OK";
    case CheckStatus::Warning:
        return "WARNING";
    case CheckStatus::Critical:
        return "CRITICAL";
    case CheckStatus::Unknown:
        return "UNKNOWN";
    }
    return "UNKNOWN";
}

int CheckExitCode(CheckStatus status) {
    // The enum's values are the exit codes themselves, 0 to 3.
    return static_cast<int>(status);
}

std::string PercentileOrdinal(std::string_view percentile) {
    // True when the text ends in the digit but not in its teen form.
    const auto ends = [percentile](std::string_view digit, std::string_view teen) {
        return percentile.ends_with(digit) && !percentile.ends_with(teen);
    };
    // "1" gives "1st", "11" gives "11th", "22" gives "22nd", and any other ending gives "th"; only
    // the last characters count, so "99.9" gives "99.9th".
    const std::string_view suffix = ends("1", "11")   ? "st"
                                    : ends("2", "12") ? "nd"
                                    : ends("3", "13") ? "rd"
                                                      : "th";
    return std::string(percentile) + std::string(suffix);
}

} // namespace rodozez
