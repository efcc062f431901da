#pragma once
// rodozez-sum --check: the command line of the monitoring check. Reads the thresholds (ranges
// as monitoring systems write them) and the summary's own choice of logs and period; Qt-free,
// so that every rule here is tested on plain strings.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "traffic_check.h"

namespace rodozez {

// The check's command line cannot be used. The caller answers UNKNOWN with the message and
// exits 3, as a monitoring system expects of a plugin it called wrongly.
struct CheckUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the check was asked.
struct CheckRequest {
    CheckThresholds thresholds;
    // The period and the logs, as the summary reads them.
    std::string by = "month";
    std::optional<int> billingDay;
    std::string zone; // empty: UTC, as the summary's default
    std::string combine;
    std::string config;
    std::vector<std::string> logs;
    // Whether the percentile is to be computed: --percentile or a committed rate was given.
    bool wantsPercentile = false;
    bool help = false;    // --help or -h: the help, exit 0
    bool version = false; // --version or -V: the version, exit 0
};

// Reads the arguments after the program's name ("--check" among them). Options take their
// value as "--name=value" or "--name value"; "--" ends them; -h and -V are --help and --version.
// Throws CheckUsageError for an unknown option, a missing or repeated value, a bad range or choice,
// and for no log at all.
CheckRequest ReadCheckArguments(const std::vector<std::string>& arguments);

// What --check --help prints.
std::string CheckHelpText();

} // namespace rodozez
