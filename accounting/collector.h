#pragma once
// The collector: what an MRTG log holds that the archive does not yet, read from the log's top
// only as far as needed, so a run costs what is new, not the log's length.
//
// What MRTG does to its log, seen in the real program's runs: at each run it writes the whole log
// anew (a temporary file, the log renamed to NAME.old, the new file renamed into place, so the
// log is missing for a moment). Below its first line (stamp and counters), the newest entry is
// stamped at the poll itself and the next at the poll before, both off the 5-minute grid; at the
// next run the older of them is averaged into the grid row it falls in, and the newer stays one
// run more. Rows on the grid below the first line's stamp are final until they are averaged into
// 30-minute, 2-hour and daily rows, which are on the grid too. So a settled row is an entry
// stamped on the 5-minute grid, the first of them older than the first line's stamp; the archive
// takes those, and once it holds a second it never takes it again: the finest row of every
// second wins.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive.h"
#include "stretch.h"

namespace rodozez {

// MRTG's grid: its rows of 5 minutes, and every coarser row, are stamped on multiples of it.
constexpr std::int64_t kMrtgStep = 300;

// Sets its argument to the next line and returns true, or returns false at the end of the log.
using NextLine = std::function<bool(std::string_view& line)>;

// The settled stretches of a log whose lines `next` gives from the top, with seconds after
// `heldEnd`, oldest first. Reading stops at the first entry stamped at or before `heldEnd`. A
// stretch that began before `heldEnd` (a coarse row over seconds the archive holds finer) is cut
// to start there, with its average rates. An entry not older than the one above it covers
// nothing, as in the summary. Lines and fields follow the summary's rules; the maxima are read
// where an entry has them. Throws InvalidNumberError with the report's message for a bad field.
std::vector<Stretch> SettledStretches(const NextLine& next,
                                      const std::optional<std::int64_t>& heldEnd);

// What one log's collection did.
struct CollectResult {
    std::string log;                     // its identity in the archive
    std::size_t added = 0;               // stretches stored
    std::optional<std::int64_t> heldEnd; // the archive's end for the log, after the run
    bool readOld = false;                // the log was missing and NAME.old was read
};

// How long to wait for a log that is missing, as it is between MRTG's two renames.
struct CollectTiming {
    int attempts = 20;
    int pauseMs = 50;
};

// What the archive held of a log a moment before its collection (Archive::HeldEndsOf, read for
// a batch of logs at once).
struct HeldBefore {
    std::string log;                     // the log's identity
    std::optional<std::int64_t> heldEnd; // the archive's end for it then
};

// Collects the log at `path` (UTF-8) into `archive` in one transaction. With `before`, the log
// is read against it first, and a log with nothing new is left without a transaction. Throws
// FileError when neither the log nor NAME.old can be read, InvalidNumberError, ArchiveError; the
// archive then holds what it held.
CollectResult CollectLog(Archive& archive, const std::string& path,
                         const CollectTiming& timing = {}, const HeldBefore* before = nullptr);

// A log's stretches for a summary: all of `archived`, and the parts of `live` over seconds no
// archived stretch covers (cut with their average rates). Both oldest first; so is the result.
std::vector<Stretch> MergeStretches(std::vector<Stretch> archived,
                                    const std::vector<Stretch>& live);

} // namespace rodozez
