#pragma once
// The billing statistics of a summary: the nearest-rank percentile of a row's rates, sampled on a
// fixed grid of Unix time, and an upper bound for it taken from MRTG's maximum columns where the
// entries average more than one sample's time.
//
// The definition, in full:
// - Slots are the seconds [k * step, (k + 1) * step) of Unix time; each is cut by the rows'
//   edges (and the range's) into pieces. A piece belongs to one row.
// - For each log and piece: cov = the seconds of the piece its entries cover, in_bytes = the sum
//   of in-rate * seconds over those entries' overlaps with the piece. When cov > 0 the log's rate
//   there is 8 * in_bytes / cov bits per second rounded half up, in integers
//   floor((16 * in_bytes + cov) / (2 * cov)); out likewise.
// - A bill is one log or several: a piece's sample is the sum of the rates of the bill's logs
//   that cover it; a piece none covers has no sample. The total sample is in + out.
// - A row's percentile P is, of its n samples sorted ascending, the one at rank ceil(P * n / 100).
// - Upper samples: for each log and piece, the largest over the log's entries with seconds in the
//   piece of 8 * rate when the entry's whole stretch is at most one step, else
//   8 * max(rate, the entry's maximum); summed over the bill's logs as the samples are, and the
//   total as in + out. The bound is the same percentile of the upper samples; it is unknown when
//   any piece of the row needed a maximum its entry did not have. Each upper sample is at least
//   its sample, so the bound is never below the percentile.
// - longest_stretch_seconds: the longest whole stretch of any entry with seconds in the row.
// Arithmetic is exact (128-bit): a figure that is reported and does not fit in a signed 64-bit
// integer throws RateOverflowError; samples that are never reported may be as large as they are.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "period_calendar.h"
#include "stretch.h"

namespace rodozez {

// A percentile P, 0 < P <= 100, held as the exact fraction numerator / denominator, so that a
// decimal such as 99.9 ranks as written, with no binary rounding.
class Percentile {
public:
    // From a decimal text: digits, optionally a point and up to 16 more digits ("95", "99.9",
    // "100.000"). Throws std::invalid_argument, with a message that can follow
    // "invalid --percentile 'X': ", for anything else or a value outside (0, 100].
    static Percentile FromText(std::string_view text);

    // The rank of the percentile among n samples: ceil(P * n / 100), from 1 to n when n >= 1.
    std::uint64_t Rank(std::uint64_t n) const;

    // The value as its shortest decimal text: "95", "99.9".
    std::string Text() const;

    bool operator==(const Percentile&) const = default;

private:
    Percentile(std::uint64_t numerator, std::uint64_t denominator)
        : m_numerator(numerator), m_denominator(denominator) {}

    std::uint64_t m_numerator;   // at most 100 * m_denominator
    std::uint64_t m_denominator; // a power of ten up to 10^16
};

// A reported rate does not fit in a signed 64-bit integer. The message says which: "Incoming bits
// per second do not fit in 64 bits", "Outgoing ...", "Total ...".
struct RateOverflowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A row's billing figures, in bits per second. Empty figures: no samples, or a bound unknown.
struct PercentileRow {
    std::int64_t start = 0; // the row's seconds [start, end), as the summary's rows
    std::int64_t end = 0;
    std::uint64_t samples = 0;
    std::optional<std::int64_t> inPercentile;
    std::optional<std::int64_t> outPercentile;
    std::optional<std::int64_t> totalPercentile;
    std::optional<std::int64_t> inUpper;
    std::optional<std::int64_t> outUpper;
    std::optional<std::int64_t> totalUpper;
    std::uint64_t longestStretchSeconds = 0; // 0 when no entry has seconds in the row

    bool operator==(const PercentileRow&) const = default;
};

// Gathers the pieces of one bill from its logs' stretches, then gives the rows' figures. Feed
// each log as BeginLog(), Add() for each of its stretches (in any order, newest first fastest),
// EndLog(). Memory grows with the pieces covered (a stretch over many whole slots makes one), not
// with the entries. Not for two threads.
class RatePercentiles {
public:
    // Keeps a reference to `calendar`, which must outlive this. Only the seconds [low, high) are
    // counted. Throws std::invalid_argument when `step` is not a positive divisor of 86,400.
    RatePercentiles(const PeriodCalendar& calendar, std::int64_t step, Percentile percentile,
                    std::int64_t low = std::numeric_limits<std::int64_t>::min(),
                    std::int64_t high = std::numeric_limits<std::int64_t>::max());

    // Forgets every log added, keeping the room the pieces took: summing many bills (or logs)
    // one after another with one object spares growing the list afresh for each.
    void Clear() noexcept;

    void BeginLog();
    // One entry's stretch; its seconds outside [low, high) are passed over. The maxima are read
    // only for a stretch longer than the step.
    void Add(const Stretch& stretch);
    void EndLog();

    // One row for each period of the calendar from the one holding `start` to the one holding
    // `end - 1` (start < end), cut to [start, end), oldest first, as PeriodTable::Rows gives them.
    // [start, end) must hold every second added. Throws RateOverflowError as above, and
    // std::logic_error when the calendar's answers contradict each other or a log is still open.
    std::vector<PercentileRow> Rows(std::int64_t start, std::int64_t end) const;

private:
    __extension__ typedef __int128 Wide; // exact sums, on every compiler we build with

    // A piece, or a run of whole slots that every log so far covered alike: a stretch spanning
    // many slots then makes one record and not one each. Its figures are each slot's; a stretch
    // that covers only part of a run splits it first.
    struct Piece {
        std::int64_t start;
        std::int64_t end;
        std::uint64_t slotCount =
            1; // more than 1 only for a run of whole slots, (end - start) / step
        // The log being read.
        Wide logInBytes = 0;
        Wide logOutBytes = 0;
        Wide logInUpper = 0;
        Wide logOutUpper = 0;
        std::uint64_t logCovered = 0;
        bool logInUnknown = false;
        bool logOutUnknown = false;
        // The bill so far.
        bool sampled = false;
        bool inUnknown = false;
        bool outUnknown = false;
        Wide in = 0;
        Wide out = 0;
        Wide inUpper = 0;
        Wide outUpper = 0;
        std::uint64_t longest = 0;
    };

    // The piece holding `second`, made when new; pieces are kept newest first.
    Piece& PieceHolding(std::int64_t second);
    // Sets m_period to the calendar's period holding `second`.
    void LearnPeriod(std::int64_t second);
    // Makes a run of the whole slots of [from, last] in last's period that end at last + 1, when
    // there are two or more and they are older than every piece; it becomes m_current.
    void AppendRun(std::int64_t from, std::int64_t last);
    // Cuts the run m_pieces[m_current] so that the slot holding `second` stands alone, which then
    // becomes m_current.
    void SplitRun(std::int64_t second);

    using PieceOrder = std::vector<Piece>::const_reverse_iterator; // oldest first

    const PeriodCalendar& m_calendar;
    std::int64_t m_step;
    Percentile m_percentile;
    std::int64_t m_low;
    std::int64_t m_high;
    bool m_logOpen = false;
    std::vector<Piece> m_pieces; // newest first, none overlapping
    std::size_t m_current = 0;
    std::pair<std::int64_t, std::int64_t> m_period{0, 0}; // the period asked about last
    // Rows' room for a row's samples, figure by figure, and their pieces' slots, kept from one
    // call to the next.
    mutable std::vector<std::int64_t> m_narrow[6];
    mutable std::vector<Wide> m_wide;
    mutable std::vector<std::uint64_t> m_slots;
    mutable std::vector<std::pair<std::int64_t, std::uint64_t>> m_narrowPairs;
    mutable std::vector<std::pair<Wide, std::uint64_t>> m_widePairs;
};

} // namespace rodozez
