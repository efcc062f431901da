#include "rate_percentile.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace rodozez {

namespace {

__extension__ typedef __int128 Wide; // exact sums, on every compiler we build with
__extension__ typedef unsigned __int128 UWide;

constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kMostDecimals = 16;
constexpr std::uint64_t kMostPiecesReserved = 1u << 16;
// How many slots from the top of a row a percentile may lie to be chosen in one pass.
constexpr std::size_t kFewFromTheTop = 32;

// `value` divided by `by` (positive), rounded down: / alone rounds a negative quotient up.
Wide FloorDivide(Wide value, Wide by) noexcept {
    const Wide quotient = value / by;
    return value % by < 0 ? quotient - 1 : quotient;
}

std::int64_t FloorModulo(std::int64_t value, std::int64_t by) noexcept {
    const std::int64_t remainder = value % by;
    return remainder < 0 ? remainder + by : remainder;
}

// The rate 8 * bytes / seconds in bits per second, rounded half up.
Wide BitRate(Wide bytes, std::uint64_t seconds) noexcept {
    // Nearly always the sums fit in 64 bits, where dividing costs a fraction of 128 bits'.
    if (bytes >= 0 && bytes < (Wide{1} << 59) && seconds < (std::uint64_t{1} << 32)) {
        const auto small = static_cast<std::uint64_t>(bytes);
        return static_cast<Wide>((16 * small + seconds) / (2 * seconds));
    }
    const Wide cov = static_cast<Wide>(seconds);
    return FloorDivide(16 * bytes + cov, 2 * cov);
}

std::int64_t Reported(Wide value, const char* quantity) {
    if (value > std::numeric_limits<std::int64_t>::max() ||
        value < std::numeric_limits<std::int64_t>::min())
        throw RateOverflowError(std::string(quantity) + " bits per second do not fit in 64 bits");
    return static_cast<std::int64_t>(value);
}

// The sample at `rank` (from 1) among `samples`, each counted as many times as its slots: a
// selection that splits the samples around a pivot, in one pass, into those below it, those
// equal and those above, and keeps the part where the rank falls.
template <class Value>
Value WeightedRank(std::vector<std::pair<Value, std::uint64_t>>& samples, std::uint64_t rank) {
    auto first = samples.begin();
    auto last = samples.end();
    for (;;) {
        if (last - first <= 8) {
            std::sort(first, last, [](const auto& a, const auto& b) { return a.first < b.first; });
            for (; first + 1 != last && rank > first->second; ++first)
                rank -= first->second;
            return first->first;
        }
        Value a = first->first; // the median of three
        Value b = first[(last - first) / 2].first;
        const Value c = (last - 1)->first;
        if (a > b)
            std::swap(a, b);
        const Value pivot = c < a ? a : (c > b ? b : c);
        auto below = first; // [first, below) below the pivot, [above, last) above it
        auto above = last;
        std::uint64_t slotsBelow = 0;
        std::uint64_t slotsEqual = 0;
        for (auto at = first; at != above;) {
            if (at->first < pivot) {
                slotsBelow += at->second;
                std::iter_swap(below++, at++);
            } else if (pivot < at->first) {
                std::iter_swap(at, --above);
            } else {
                slotsEqual += at->second;
                ++at;
            }
        }
        if (rank <= slotsBelow) {
            last = below;
        } else if (rank <= slotsBelow + slotsEqual) {
            return pivot;
        } else {
            rank -= slotsBelow + slotsEqual;
            first = above;
        }
    }
}

// The sample at `rank` among `values`, value i counted slots[i] times, `count` in all; `single`
// when every count is 1. `pairs` is room for the weighing. May reorder `values`.
template <class Value>
Value NearestRank(std::vector<Value>& values, const std::vector<std::uint64_t>& slots,
                  std::uint64_t count, std::uint64_t rank, bool single,
                  std::vector<std::pair<Value, std::uint64_t>>& pairs) {
    // A billing percentile lies among the few highest slots of a row: one pass keeps those,
    // largest first, and passes over every sample below them at the cost of one comparison.
    if (const std::uint64_t fromTop = count - rank + 1; fromTop <= kFewFromTheTop) {
        std::pair<Value, std::uint64_t> highest[kFewFromTheTop + 1];
        std::size_t held = 0;
        std::uint64_t heldSlots = 0; // those of highest[0, held)
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Value value = values[i];
            if (heldSlots >= fromTop && value <= highest[held - 1].first)
                continue;
            std::size_t at = held++;
            for (; at > 0 && highest[at - 1].first < value; --at)
                highest[at] = highest[at - 1];
            highest[at] = {value, slots[i]};
            heldSlots += slots[i];
            // The lowest goes once the others hold enough slots; so at most fromTop remain.
            while (heldSlots - highest[held - 1].second >= fromTop)
                heldSlots -= highest[--held].second;
        }
        std::uint64_t seen = 0;
        std::size_t at = 0;
        while ((seen += highest[at].second) < fromTop)
            ++at;
        return highest[at].first;
    }
    if (single) {
        const auto at = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
        std::nth_element(values.begin(), at, values.end());
        return *at;
    }
    pairs.clear();
    for (std::size_t i = 0; i < values.size(); ++i)
        pairs.emplace_back(values[i], slots[i]);
    return WeightedRank(pairs, rank);
}

[[noreturn]] void ThrowBadCalendar() {
    throw std::logic_error("The period calendar's periods do not follow one another");
}

} // namespace

Percentile Percentile::FromText(std::string_view text) {
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || !digits(whole) || !digits(decimals) ||
        (point != std::string_view::npos && decimals.empty()))
        throw std::invalid_argument("not a decimal number");
    while (!decimals.empty() && decimals.back() == '0')
        decimals.remove_suffix(1);
    if (decimals.size() > kMostDecimals)
        throw std::invalid_argument("more than 16 decimals");
    while (whole.size() > 1 && whole.front() == '0')
        whole.remove_prefix(1);
    if (whole.size() > 3)
        throw std::invalid_argument("must be more than 0 and at most 100");
    std::uint64_t denominator = 1;
    std::uint64_t numerator = 0;
    for (const char c : whole)
        numerator = numerator * 10 + static_cast<std::uint64_t>(c - '0');
    for (const char c : decimals) {
        numerator = numerator * 10 + static_cast<std::uint64_t>(c - '0');
        denominator *= 10;
    }
    if (numerator == 0 || numerator > 100 * denominator)
        throw std::invalid_argument("must be more than 0 and at most 100");
    return Percentile(numerator, denominator);
}

std::uint64_t Percentile::Rank(std::uint64_t n) const {
    const UWide scaled = static_cast<UWide>(m_numerator) * n;
    const UWide by = static_cast<UWide>(m_denominator) * 100;
    return static_cast<std::uint64_t>((scaled + by - 1) / by); // at most n, as P <= 100
}

std::string Percentile::Text() const {
    std::string text = std::to_string(m_numerator / m_denominator);
    std::uint64_t rest = m_numerator % m_denominator;
    if (rest == 0)
        return text;
    text += '.';
    for (std::uint64_t unit = m_denominator / 10; rest != 0; unit /= 10) {
        text += static_cast<char>('0' + rest / unit);
        rest %= unit;
    }
    return text;
}

RatePercentiles::RatePercentiles(const PeriodCalendar& calendar, std::int64_t step,
                                 Percentile percentile, std::int64_t low, std::int64_t high)
    : m_calendar(calendar), m_step(step), m_percentile(percentile), m_low(low), m_high(high) {
    if (step <= 0 || 86'400 % step != 0)
        throw std::invalid_argument("a step must be a positive divisor of 86400 seconds");
    // A range of a few months tells how many pieces to expect: room for them at once spares the
    // copies of a growing list, whose records are large. An open or long range grows as it goes.
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    const std::uint64_t expected = high > low ? span / static_cast<std::uint64_t>(step) + 2 : 0;
    if (expected <= kMostPiecesReserved)
        m_pieces.reserve(static_cast<std::size_t>(expected));
}

void RatePercentiles::Clear() noexcept {
    m_logOpen = false;
    m_pieces.clear();
    m_current = 0;
    m_period = {0, 0};
}

void RatePercentiles::BeginLog() {
    if (m_logOpen)
        throw std::logic_error("A log's percentiles began before the last one ended");
    m_logOpen = true;
}

void RatePercentiles::Add(const Stretch& stretch) {
    if (!m_logOpen)
        throw std::logic_error("A stretch was added outside a log");
    const std::int64_t from = std::max(stretch.from, m_low);
    const std::int64_t to = std::min(stretch.to, m_high);
    if (from >= to)
        return;
    // The whole stretch decides whether the entry's own rate can stand for each of its samples.
    const std::uint64_t length =
        static_cast<std::uint64_t>(stretch.to) - static_cast<std::uint64_t>(stretch.from);
    const bool coarse = length > static_cast<std::uint64_t>(m_step);
    const auto upper = [coarse](std::int64_t rate, const std::optional<std::int64_t>& maximum) {
        if (!coarse)
            return std::optional<Wide>(Wide{8} * rate);
        if (!maximum)
            return std::optional<Wide>();
        return std::optional<Wide>(Wide{8} * std::max(rate, *maximum));
    };
    const std::optional<Wide> inUpper = upper(stretch.inRate, stretch.inMax);
    const std::optional<Wide> outUpper = upper(stretch.outRate, stretch.outMax);

    // Newest second first, so that new pieces go at the back of the newest-first list.
    for (std::int64_t last = to - 1;;) {
        AppendRun(from, last);
        Piece* piece = &PieceHolding(last);
        if (piece->slotCount > 1 && (last != piece->end - 1 || from > piece->start)) {
            SplitRun(last);
            piece = &m_pieces[m_current];
        }
        const std::int64_t first = std::max(piece->start, from);
        // Each slot of a run gets the whole step; a piece alone, at most one step.
        const std::int64_t seconds = piece->slotCount > 1 ? m_step : last - first + 1;
        const bool firstEntry = piece->logCovered == 0;
        piece->logInBytes += Wide{stretch.inRate} * seconds;
        piece->logOutBytes += Wide{stretch.outRate} * seconds;
        piece->logCovered += static_cast<std::uint64_t>(seconds);
        if (inUpper)
            piece->logInUpper = firstEntry ? *inUpper : std::max(piece->logInUpper, *inUpper);
        else
            piece->logInUnknown = true;
        if (outUpper)
            piece->logOutUpper = firstEntry ? *outUpper : std::max(piece->logOutUpper, *outUpper);
        else
            piece->logOutUnknown = true;
        piece->longest = std::max(piece->longest, length);
        if (first == from)
            break;
        last = first - 1;
    }
}

void RatePercentiles::EndLog() {
    if (!m_logOpen)
        throw std::logic_error("A log's percentiles ended before they began");
    m_logOpen = false;
    for (Piece& piece : m_pieces) {
        if (piece.logCovered == 0)
            continue;
        piece.sampled = true;
        piece.in += BitRate(piece.logInBytes, piece.logCovered);
        piece.out += BitRate(piece.logOutBytes, piece.logCovered);
        piece.inUnknown = piece.inUnknown || piece.logInUnknown;
        piece.outUnknown = piece.outUnknown || piece.logOutUnknown;
        piece.inUpper += piece.logInUpper;
        piece.outUpper += piece.logOutUpper;
        piece.logInBytes = piece.logOutBytes = piece.logInUpper = piece.logOutUpper = 0;
        piece.logCovered = 0;
        piece.logInUnknown = piece.logOutUnknown = false;
    }
}

void RatePercentiles::LearnPeriod(std::int64_t second) {
    // The period asked about last usually holds this second too.
    if (second >= m_period.first && second < m_period.second)
        return;
    const std::int64_t periodStart = m_calendar.PeriodStart(second);
    m_period = {periodStart, m_calendar.NextPeriodStart(periodStart)};
    if (periodStart > second || second >= m_period.second)
        ThrowBadCalendar();
}

RatePercentiles::Piece& RatePercentiles::PieceHolding(std::int64_t second) {
    const auto holds = [second](const Piece& piece) {
        return piece.start <= second && second < piece.end;
    };
    const std::size_t count = m_pieces.size();
    if (m_current < count && holds(m_pieces[m_current]))
        return m_pieces[m_current];
    if (m_current + 1 < count && holds(m_pieces[m_current + 1]))
        return m_pieces[++m_current];

    // Older than every piece: the usual case for a log read newest first, needing no search.
    const bool oldest = count != 0 && second < m_pieces.back().start;
    auto at = oldest ? m_pieces.end()
                     : std::partition_point(m_pieces.begin(), m_pieces.end(),
                                            [second](const Piece& p) { return p.start > second; });
    if (at == m_pieces.end() || !holds(*at)) {
        LearnPeriod(second);
        const std::int64_t slotStart = second - FloorModulo(second, m_step);
        const std::int64_t slotEnd =
            slotStart > kLastSecond - m_step ? kLastSecond : slotStart + m_step;
        Piece piece;
        piece.start = std::max(slotStart, m_period.first);
        piece.end = std::min(slotEnd, m_period.second);
        const bool overlapsOlder = at != m_pieces.end() && at->end > piece.start;
        const bool overlapsNewer = at != m_pieces.begin() && std::prev(at)->start < piece.end;
        if (overlapsOlder || overlapsNewer)
            ThrowBadCalendar();
        at = m_pieces.insert(at, piece);
    }
    m_current = static_cast<std::size_t>(at - m_pieces.begin());
    return *at;
}

void RatePercentiles::AppendRun(std::int64_t from, std::int64_t last) {
    // Only where nothing older was met yet, as for the first log of a bill read newest first.
    if (!m_pieces.empty() && last >= m_pieces.back().start)
        return;
    // Two whole slots need twice the step: most stretches of a fine log are shorter.
    if (static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(from) + 1 <
        2 * static_cast<std::uint64_t>(m_step))
        return;
    if (FloorModulo(last, m_step) != m_step - 1) // last < kLastSecond: last + 1 fits
        return;
    const std::int64_t slotEnd = last + 1;
    LearnPeriod(last);
    const std::int64_t lowest = std::max(from, m_period.first);
    const std::uint64_t slots =
        (static_cast<std::uint64_t>(slotEnd) - static_cast<std::uint64_t>(lowest)) /
        static_cast<std::uint64_t>(m_step);
    if (slots < 2)
        return; // a single slot is an ordinary piece
    Piece run;
    run.end = slotEnd;
    run.start = static_cast<std::int64_t>(static_cast<std::uint64_t>(slotEnd) -
                                          slots * static_cast<std::uint64_t>(m_step));
    run.slotCount = slots;
    m_current = m_pieces.size();
    m_pieces.push_back(run);
}

void RatePercentiles::SplitRun(std::int64_t second) {
    const Piece whole = m_pieces[m_current];
    const std::int64_t slotStart = second - FloorModulo(second, m_step);
    const std::int64_t slotEnd = slotStart + m_step; // within the run
    const auto step = static_cast<std::uint64_t>(m_step);
    Piece parts[3]; // newest first
    std::size_t count = 0;
    std::size_t alone = 0;
    if (slotEnd < whole.end) {
        parts[count] = whole;
        parts[count].start = slotEnd;
        parts[count++].slotCount = static_cast<std::uint64_t>(whole.end - slotEnd) / step;
    }
    alone = count;
    parts[count] = whole;
    parts[count].start = slotStart;
    parts[count].end = slotEnd;
    parts[count++].slotCount = 1;
    if (whole.start < slotStart) {
        parts[count] = whole;
        parts[count].end = slotStart;
        parts[count++].slotCount = static_cast<std::uint64_t>(slotStart - whole.start) / step;
    }
    const auto at = m_pieces.begin() + static_cast<std::ptrdiff_t>(m_current);
    *at = parts[0];
    m_pieces.insert(at + 1, parts + 1, parts + count);
    m_current += alone;
}

std::vector<PercentileRow> RatePercentiles::Rows(std::int64_t start, std::int64_t end) const {
    if (m_logOpen)
        throw std::logic_error("A log's percentiles were asked for before it ended");
    std::vector<PercentileRow> rows;
    auto piece = m_pieces.crbegin(); // oldest first, as the rows
    std::int64_t periodStart = m_calendar.PeriodStart(start);
    if (periodStart > start)
        ThrowBadCalendar();
    if (piece != m_pieces.crend() && piece->start < periodStart)
        throw std::logic_error("A second was added before the rows' range");
    // A row's samples, figure by figure, with each piece's slots: in, out, total, then the
    // upper ones. Nearly always every sample fits in 64 bits, which compare in a fraction of the
    // time; a row where one does not is ranked in 128.
    const auto samples = [](const Piece& p) -> std::array<Wide, 6> {
        return {p.in, p.out, p.in + p.out, p.inUpper, p.outUpper, p.inUpper + p.outUpper};
    };
    const auto fits = [](Wide value) {
        return value >= std::numeric_limits<std::int64_t>::min() &&
               value <= std::numeric_limits<std::int64_t>::max();
    };
    for (;;) {
        const std::int64_t periodEnd = m_calendar.NextPeriodStart(periodStart);
        if (periodEnd <= periodStart)
            ThrowBadCalendar();
        PercentileRow row;
        row.start = std::max(periodStart, start);
        row.end = std::min(periodEnd, end);
        bool inUnknown = false;
        bool outUnknown = false;
        bool boundsAreSamples = true; // then the bounds are the percentiles, unsorted again
        bool single = true;           // every piece one slot: no run to weigh
        bool narrow = true;
        for (auto& values : m_narrow)
            values.clear();
        m_slots.clear();
        const PieceOrder first = piece;
        for (; piece != m_pieces.crend() && piece->start < periodEnd; ++piece) {
            row.longestStretchSeconds = std::max(row.longestStretchSeconds, piece->longest);
            if (!piece->sampled)
                continue;
            row.samples += piece->slotCount;
            single = single && piece->slotCount == 1;
            inUnknown = inUnknown || piece->inUnknown;
            outUnknown = outUnknown || piece->outUnknown;
            boundsAreSamples =
                boundsAreSamples && piece->inUpper == piece->in && piece->outUpper == piece->out;
            m_slots.push_back(piece->slotCount);
            const std::array<Wide, 6> values = samples(*piece);
            for (std::size_t figure = 0; figure < 6; ++figure) {
                narrow = narrow && fits(values[figure]);
                m_narrow[figure].push_back(static_cast<std::int64_t>(values[figure]));
            }
        }
        const std::uint64_t n = row.samples;
        const std::uint64_t rank = n == 0 ? 0 : m_percentile.Rank(n);
        const auto choose = [&, last = piece](std::size_t figure) -> std::int64_t {
            static constexpr const char* kQuantities[] = {"Incoming", "Outgoing", "Total"};
            if (narrow)
                return NearestRank(m_narrow[figure], m_slots, n, rank, single, m_narrowPairs);
            m_wide.clear();
            for (auto p = first; p != last; ++p) {
                if (p->sampled)
                    m_wide.push_back(samples(*p)[figure]);
            }
            return Reported(NearestRank(m_wide, m_slots, n, rank, single, m_widePairs),
                            kQuantities[figure % 3]);
        };
        if (n != 0) {
            row.inPercentile = choose(0);
            row.outPercentile = choose(1);
            row.totalPercentile = choose(2);
            if (boundsAreSamples && !inUnknown && !outUnknown) {
                row.inUpper = row.inPercentile;
                row.outUpper = row.outPercentile;
                row.totalUpper = row.totalPercentile;
            } else {
                if (!inUnknown)
                    row.inUpper = choose(3);
                if (!outUnknown)
                    row.outUpper = choose(4);
                if (!inUnknown && !outUnknown)
                    row.totalUpper = choose(5);
            }
        }
        rows.push_back(row);
        if (periodEnd >= end)
            break;
        periodStart = periodEnd;
    }
    if (piece != m_pieces.crend())
        throw std::logic_error("A second was added after the rows' range");
    return rows;
}

} // namespace rodozez
