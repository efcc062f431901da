#include "rate_percentile.h"

#include <algorithm>
#include <iterator>

namespace rodozez {

namespace {

__extension__ typedef __int128 Wide; // exact sums, on every compiler we build with
__extension__ typedef unsigned __int128 UWide;

constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kMostDecimals = 16;
constexpr std::uint64_t kMostPiecesReserved = 1u << 16;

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

// The sample at `rank` (from 1) among the samples, each counted as many times as its slots;
// `single` when each has one slot.
template <class Value>
Value NearestRank(std::vector<std::pair<Value, std::uint64_t>>& samples, std::uint64_t rank,
                  bool single) {
    const auto byValue = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (single) {
        const auto at = samples.begin() + static_cast<std::ptrdiff_t>(rank - 1);
        std::nth_element(samples.begin(), at, samples.end(), byValue);
        return at->first;
    }
    std::sort(samples.begin(), samples.end(), byValue);
    std::uint64_t seen = 0;
    for (const auto& [value, slots] : samples) {
        seen += slots;
        if (seen >= rank)
            return value;
    }
    return samples.back().first; // not reached: rank is at most the slots counted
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

std::int64_t RatePercentiles::Choose(std::vector<std::pair<Wide, std::uint64_t>>& samples,
                                     std::uint64_t count, bool single, const char* quantity) const {
    const std::uint64_t rank = m_percentile.Rank(count);
    // Nearly always every sample fits in 64 bits, which compare in a fraction of the time.
    const bool narrow = std::all_of(samples.begin(), samples.end(), [](const auto& sample) {
        return sample.first >= std::numeric_limits<std::int64_t>::min() &&
               sample.first <= std::numeric_limits<std::int64_t>::max();
    });
    if (!narrow)
        return Reported(NearestRank(samples, rank, single), quantity);
    m_narrow.clear();
    for (const auto& [sample, slots] : samples)
        m_narrow.emplace_back(static_cast<std::int64_t>(sample), slots);
    return NearestRank(m_narrow, rank, single);
}

std::vector<PercentileRow> RatePercentiles::Rows(std::int64_t start, std::int64_t end) const {
    if (m_logOpen)
        throw std::logic_error("A log's percentiles were asked for before it ended");
    std::vector<PercentileRow> rows;
    auto& [in, out, total, inUpper, outUpper, totalUpper] = m_samples;
    auto piece = m_pieces.rbegin(); // oldest first, as the rows
    std::int64_t periodStart = m_calendar.PeriodStart(start);
    if (periodStart > start)
        ThrowBadCalendar();
    if (piece != m_pieces.rend() && piece->start < periodStart)
        throw std::logic_error("A second was added before the rows' range");
    for (;;) {
        const std::int64_t periodEnd = m_calendar.NextPeriodStart(periodStart);
        if (periodEnd <= periodStart)
            ThrowBadCalendar();
        PercentileRow row;
        row.start = std::max(periodStart, start);
        row.end = std::min(periodEnd, end);
        for (auto& samples : m_samples)
            samples.clear();
        bool inUnknown = false;
        bool outUnknown = false;
        bool boundsAreSamples = true; // then the bounds are the percentiles, unsorted again
        bool single = true;           // every piece one slot: no run to weigh
        for (; piece != m_pieces.rend() && piece->start < periodEnd; ++piece) {
            row.longestStretchSeconds = std::max(row.longestStretchSeconds, piece->longest);
            if (!piece->sampled)
                continue;
            const std::uint64_t slots = piece->slotCount;
            row.samples += slots;
            single = single && slots == 1;
            in.emplace_back(piece->in, slots);
            out.emplace_back(piece->out, slots);
            total.emplace_back(piece->in + piece->out, slots);
            inUnknown = inUnknown || piece->inUnknown;
            outUnknown = outUnknown || piece->outUnknown;
            boundsAreSamples =
                boundsAreSamples && piece->inUpper == piece->in && piece->outUpper == piece->out;
            inUpper.emplace_back(piece->inUpper, slots);
            outUpper.emplace_back(piece->outUpper, slots);
            totalUpper.emplace_back(piece->inUpper + piece->outUpper, slots);
        }
        if (row.samples != 0) {
            const std::uint64_t n = row.samples;
            row.inPercentile = Choose(in, n, single, "Incoming");
            row.outPercentile = Choose(out, n, single, "Outgoing");
            row.totalPercentile = Choose(total, n, single, "Total");
            if (boundsAreSamples && !inUnknown && !outUnknown) {
                row.inUpper = row.inPercentile;
                row.outUpper = row.outPercentile;
                row.totalUpper = row.totalPercentile;
            } else {
                if (!inUnknown)
                    row.inUpper = Choose(inUpper, n, single, "Incoming");
                if (!outUnknown)
                    row.outUpper = Choose(outUpper, n, single, "Outgoing");
                if (!inUnknown && !outUnknown)
                    row.totalUpper = Choose(totalUpper, n, single, "Total");
            }
        }
        rows.push_back(row);
        if (periodEnd >= end)
            break;
        periodStart = periodEnd;
    }
    if (piece != m_pieces.rend())
        throw std::logic_error("A second was added after the rows' range");
    return rows;
}

} // namespace rodozez
