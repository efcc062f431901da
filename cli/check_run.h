#pragma once
// rodozez-sum --check: the monitoring check run from the command line. Sums the billing period
// that holds now through the summary, as --summary would, and answers in the one line and exit
// status a monitoring system reads of a plugin.

#include <QStringList>

namespace rodozez {

// Whether the arguments (the program's name first) ask for the check: "--check" among the
// options, before any "--".
bool WantsCheck(const QStringList& arguments);

// Runs the check and returns its exit status: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (every
// error, a usage error among them, with its message on the one line); 0 after --help or
// --version. "Now" is the system's clock; for tests only, RODOZEZ_NOW (Unix seconds) sets it.
int RunCheck(const QStringList& arguments);

} // namespace rodozez
