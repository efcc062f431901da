#pragma once
// rodozez-sum --summary --format html: the page's printer with what the page says about itself,
// the range, the clock and the time of writing, as the command line knows them.

#include <QTimeZone>

#include <cstdint>
#include <memory>

#include "log_stretches.h"
#include "summary_formats.h"
#include "summary_run.h"

namespace rodozez {

// The time the page says it was written, Unix seconds: SOURCE_DATE_EPOCH when it is set (so a
// page written twice from the same logs is the same file), else now. Throws UsageError when
// SOURCE_DATE_EPOCH is set to anything but a whole number of seconds.
std::int64_t PageWrittenAt();

// The page's printer for a summary of `range` in `zone` by the periods of `calendar`, which must
// outlive it; `instantText` writes instants as the CSV does. With a percentile, the page shows
// it as the CSV does, its rows sampled every `step` seconds.
std::unique_ptr<SummaryWriter> MakeSummaryPageWriter(const QTimeZone& zone,
                                                     const SummaryRange& range,
                                                     const SummaryCalendar& calendar,
                                                     InstantText instantText,
                                                     ShownPercentile percentile, std::int64_t step);

} // namespace rodozez
