#pragma once
// rodozez-sum --summary: exact totals of one or many logs per day or month of a time zone, as a
// table, CSV or JSON. The report's mode knows nothing of it; main only hands over.

#include <QString>
#include <QStringList>

namespace rodozez {

// Whether the arguments (the program's name first) ask for the summary: "--summary" among the
// options, before any "--".
bool WantsSummary(const QStringList& arguments);

// What --help says about the summary, with an example.
QString SummaryHelpText();

// Reads the summary's command line and runs it. Returns the exit status: 0 when every log was
// summed, 1 when a log or the configuration failed (each told on standard error), 2 for a usage
// error. Answers --help itself. Needs a QCoreApplication.
int RunSummary(const QStringList& arguments);

} // namespace rodozez
