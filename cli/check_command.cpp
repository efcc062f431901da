/*
 * Turns the check's argument strings into a CheckRequest in one left-to-right pass, then applies
 * the rules that span several options once every argument has been read. Every failure leaves
 * through Fail as a CheckUsageError whose message names the option. Range, percentile, step and
 * billing-day texts go to their own parsers, and those parsers' errors are rewrapped the same way.
 * Options before "--" are matched by exact name, and any argument not starting with "--" is a log.
 * CheckHelpText describes the same options and must change along with them.
 */
#include "check_command.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "billing_options.h"

namespace rodozez {
namespace {

// Every usage error leaves through here. Because it never returns, ReadOf and ReadBilling can end
// on a call to it without a return statement after it.
[[noreturn]] void Fail(const std::string& message) {
    throw CheckUsageError(message);
}

// Matches the four choices exactly and case-sensitively, so "Out" or " out" fails with the
// option's name in the message, e.g. --quota-of takes in, out, total or max, not "Out".
CheckOf ReadOf(std::string_view option, std::string_view value) {
    if (value == "in")
        return CheckOf::In;
    if (value == "out")
        return CheckOf::Out;
    if (value == "total")
        return CheckOf::Total;
    if (value == "max")
        return CheckOf::Max;
    Fail("--" + std::string(option) + " takes in, out, total or max, not \"" + std::string(value) +
         "\"");
}

// A billing option's value through the summary's own reader, so both take the same texts.
template <typename Reader>
auto ReadBilling(const std::string& name, const std::string& value, Reader reader) {
    // Only std::invalid_argument becomes a usage error carrying the option and its value; anything
    // else the reader throws passes through unchanged.
    try {
        return reader(value);
    } catch (const std::invalid_argument& error) {
        Fail("invalid --" + name + " '" + value + "': " + error.what());
    }
}

} // namespace

// `seen` holds the names of valued options already met, so a second --step fails even when both
// values agree. The flags -h, -V, --check, --help and --version are never recorded and may repeat.
CheckRequest ReadCheckArguments(const std::vector<std::string>& arguments) {
    CheckRequest request;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Everything after "--" is a log, even "--help" or "-V", and reading stops here.
        if (argument == "--") {
            request.logs.insert(request.logs.end(), arguments.begin() + static_cast<long>(i) + 1,
                                arguments.end());
            break;
        }
        // The two short options every plugin answers, as monitoring systems' users type them.
        if (argument == "-h" || argument == "-V") {
            (argument == "-h" ? request.help : request.version) = true;
            continue;
        }
        // Any other argument not starting with "--" is a log path, a lone "-" or "-x" among them.
        if (!argument.starts_with("--") || argument.size() == 2) {
            request.logs.push_back(argument);
            continue;
        }
        std::string name = argument.substr(2);
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--tz=A=B" gives name "tz" and value "A=B". "--by=" gives
        // an empty value that is still present, so it is read instead of taking the next argument.
        if (const std::size_t equals = name.find('='); equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.erase(equals);
        }
        // Help and version are only ever switched on, so "--help --version" sets both.
        if (name == "check" || name == "help" || name == "version") {
            if (inlineValue)
                Fail("--" + name + " takes no value");
            request.help = request.help || name == "help";
            request.version = request.version || name == "version";
            continue;
        }
        static constexpr std::array<std::string_view, 14> kValued = {"warning-bytes",
                                                                     "critical-bytes",
                                                                     "quota-of",
                                                                     "warning-rate",
                                                                     "critical-rate",
                                                                     "rate-of",
                                                                     "percentile",
                                                                     "step",
                                                                     "warning-age",
                                                                     "critical-age",
                                                                     "by",
                                                                     "billing-day",
                                                                     "tz",
                                                                     "combine"};
        // config is matched apart from the list; together they are the fifteen options that take a
        // value. Any other name fails before its value is looked at.
        const bool valued =
            name == "config" || std::find(kValued.begin(), kValued.end(), name) != kValued.end();
        if (!valued)
            Fail("Unknown option --" + name);
        for (const std::string& earlier : seen)
            if (earlier == name)
                Fail("--" + name + " is given more than once");
        seen.push_back(name);
        // A separate value is always the next argument, whatever it looks like: "--tz --check"
        // sets the zone to "--check".
        if (!inlineValue && i + 1 >= arguments.size())
            Fail("--" + name + " needs a value");
        const std::string value = inlineValue ? *inlineValue : arguments[++i];
        CheckThresholds& t = request.thresholds;
        // Only the six threshold names parse a range here; for every other name this block does
        // nothing and the chain below handles it. The range parser's message is kept behind the
        // option's name.
        try {
            if (name == "warning-bytes")
                t.warningBytes = ParseCheckRange(value, CheckQuantity::Bytes);
            else if (name == "critical-bytes")
                t.criticalBytes = ParseCheckRange(value, CheckQuantity::Bytes);
            else if (name == "warning-rate")
                t.warningRate = ParseCheckRange(value, CheckQuantity::BitRate);
            else if (name == "critical-rate")
                t.criticalRate = ParseCheckRange(value, CheckQuantity::BitRate);
            else if (name == "warning-age")
                t.warningAge = ParseCheckRange(value, CheckQuantity::Seconds);
            else if (name == "critical-age")
                t.criticalAge = ParseCheckRange(value, CheckQuantity::Seconds);
        } catch (const CheckRangeError& error) {
            Fail("--" + name + ": " + error.what());
        }
        if (name == "quota-of")
            t.quotaOf = ReadOf(name, value);
        else if (name == "rate-of") {
            t.rateOf = ReadOf(name, value);
        } else if (name == "percentile")
            t.percentile = ReadBilling(name, value, ReadPercentile).Text();
        else if (name == "step")
            t.stepSeconds = ReadBilling(name, value, ReadStep);
        else if (name == "by") {
            // The same five period words the help lists; anything else, a capitalised word
            // included, fails.
            if (value != "hour" && value != "day" && value != "week" && value != "month" &&
                value != "year")
                Fail("invalid --by '" + value + "': expected hour, day, week, month or year");
            request.by = value;
        } else if (name == "billing-day")
            request.billingDay = ReadBilling(name, value, ReadBillingDay);
        else if (name == "tz")
            request.zone = value;
        else if (name == "combine")
            request.combine = value;
        else if (name == "config")
            request.config = value;
    }
    // After help or version the cross-option rules are skipped, so "--check --help" needs no log.
    if (request.help || request.version)
        return request;
    const CheckThresholds& t = request.thresholds;
    // Read from `seen` rather than from the stored text, so giving --percentile asks for the
    // percentile whatever its value. Without it, only a rate threshold does.
    request.wantsPercentile = t.warningRate || t.criticalRate ||
                              std::find(seen.begin(), seen.end(), "percentile") != seen.end();
    // Checked after the loop, so the order of --billing-day and --by does not matter. Because by
    // starts as "month", --billing-day alone passes.
    if (request.billingDay && request.by != "month")
        Fail("--billing-day needs --by month");
    // Logs and --config may both be given here; only having neither fails.
    if (request.logs.empty() && request.config.empty())
        Fail("No log to check: name one or more logs, or --config");
    return request;
}

// Lists the same options ReadCheckArguments reads, so adding one there means adding its line here.
std::string CheckHelpText() {
    return "Usage: rodozez-sum --check [options] LOGFILE...|--config MRTG.CFG\n"
           "Checks the current billing period (the one holding now) for a monitoring system, as\n"
           "a plugin answers: one line \"RODOZEZ OK|WARNING|CRITICAL|UNKNOWN - text | "
           "performance\n"
           "data\", exit 0, 1, 2 or 3. Any error is UNKNOWN with its message, exit 3.\n"
           "\n"
           "Options:\n"
           "  -h, --help                       Displays this help (exit 0).\n"
           "  -V, --version                    Displays version information (exit 0).\n"
           "  --check                          Run the monitoring check.\n"
           "  --warning-bytes <RANGE>          Bytes so far, and expected for the whole\n"
           "                                   period, that warn (B, kB, MB, GB, TB, KiB,\n"
           "                                   MiB, GiB, TiB).\n"
           "  --critical-bytes <RANGE>         The same, critical.\n"
           "  --quota-of <in|out|total|max>    What the bytes count (default total).\n"
           "  --warning-rate <RANGE>           The percentile's rate that warns, or its\n"
           "                                   upper bound where rows are averaged (bit/s,\n"
           "                                   kbit/s, Mbit/s, Gbit/s).\n"
           "  --critical-rate <RANGE>          The same, critical.\n"
           "  --rate-of <in|out|total|max>     Which percentile (default max).\n"
           "  --percentile <P>                 The percentile (default 95).\n"
           "  --step <SECONDS>                 The percentile's samples (default 300).\n"
           "  --warning-age <RANGE>            Age of the newest entry that warns (s, min,\n"
           "                                   h, d).\n"
           "  --critical-age <RANGE>           The same, critical.\n"
           "  --by <hour|day|week|month|year>  The period (default month).\n"
           "  --billing-day <DAY>              With --by month: months start on this day.\n"
           "  --tz <ZONE>                      The period's clock (default UTC).\n"
           "  --combine <NAME>                 Check all the logs as one bill named NAME.\n"
           "  --config <MRTG.CFG>              Check the logs of this MRTG configuration.\n"
           "\n"
           "RANGE alerts outside 0..N for N, below N for N:, above N for ~:N, outside N..M for\n"
           "N:M, inside N..M for @N:M.\n"
           "\n"
           "Example: rodozez-sum --check --warning-bytes 1.8TiB --critical-bytes 2TiB \\\n"
           "  --warning-age 15min --critical-age 1h /var/www/mrtg/router_2.log\n";
}

} // namespace rodozez
