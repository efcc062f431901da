#pragma once
// rodozez-sum --collect: stores in an archive every settled row of MRTG logs that the archive
// does not hold yet, for a timer to run every few hours. The other modes know nothing of it.

#include <QString>
#include <QStringList>

namespace rodozez {

// Whether the arguments (the program's name first) ask for the collector: "--collect" among
// the options, before any "--".
bool WantsCollect(const QStringList& arguments);

// What --help says about the collector.
QString CollectHelpText();

// Reads the collector's command line and runs it. Returns the exit status: 0 when every log was
// collected, 1 when a log, the configuration or the archive failed (each told on standard
// error), 2 for a usage error. Answers --help itself. Needs a QCoreApplication.
int RunCollect(const QStringList& arguments);

} // namespace rodozez
