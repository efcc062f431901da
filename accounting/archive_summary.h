#pragma once
// The summary over an archive joined to the live logs: a log's stretches are the archive's, and
// the live log's over the seconds the archive does not cover.

#include "archive.h"
#include "summary_run.h"

namespace rodozez {

// The stretches of logs for SummaryQuery::sources, read from `archive` (which must outlive the
// query) and the live logs. Only the stretches with seconds in the range are read from either.
// A live log that cannot be read (gone, unreadable) leaves the archive's stretches to be summed
// alone when the archive holds any in the range: the log's history outlives the file, and
// covered_seconds shows what is missing. Without them the log's error stands; a log holding a bad
// number is an error either way. Safe for several threads: they take turns at the archive.
LogSourceFactory ArchiveSources(Archive& archive);

} // namespace rodozez
