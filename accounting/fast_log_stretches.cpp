#include "fast_log_stretches.h"

#include <algorithm>
#include <limits>

#include "usual_lines.h"

namespace rodozez {

namespace {

// The 1 to 9 digits at `pos`, before `end`, moving `pos` past them; false when there are none or
// more: a field that ParseRate reads as its plain digits.
bool ReadNineDigits(const char*& pos, const char* end, std::int64_t& value) {
    const char* const first = pos;
    value = 0;
    while (pos != end && *pos >= '0' && *pos <= '9' && pos - first < 10)
        value = value * 10 + (*pos++ - '0');
    return pos != first && pos - first <= 9;
}

// The maxima of a usual line that ends in "C" or "C D", each field 1 to 9 digits; false for any
// other end, which the reference reading splits and reads by the rules.
bool ReadPlainMaxima(const fast::UsualLine& line, FastPendingEntry& entry) {
    const char* pos = line.rateOutText + line.rateOutDigits + 1;
    if (!ReadNineDigits(pos, line.end, entry.inMax))
        return false;
    entry.outMax.reset();
    if (pos == line.end)
        return true;
    std::int64_t outMax = 0;
    if (*pos++ != ' ' || !ReadNineDigits(pos, line.end, outMax) || pos != line.end)
        return false;
    entry.outMax = outMax;
    return true;
}

} // namespace

FastTake TakeUsualStretches(std::string_view bytes, std::int64_t low, std::int64_t high,
                            std::uint64_t readMaximaBeyond, FastPendingEntry& pending, Stretch* out,
                            std::size_t capacity) {
    FastTake take;
    const bool maxima = readMaximaBeyond != std::numeric_limits<std::uint64_t>::max();
    if (bytes.size() < fast::kLookahead || capacity == 0)
        return take;
    fast::UsualLines lines(bytes);
    fast::UsualLine line{};
    // The rates of the pending entry, when it was read here, are read only if its stretch
    // turns out to have seconds in the range, or once this call ends.
    fast::UsualLine pendingLine{};
    bool pendingHere = false;
    const auto readPendingRates = [&] {
        pending.inRate = static_cast<std::int64_t>(
            fast::ReadUpTo10Digits(pendingLine.rateInText, pendingLine.rateInDigits));
        pending.outRate = static_cast<std::int64_t>(
            fast::ReadUpTo10Digits(pendingLine.rateOutText, pendingLine.rateOutDigits));
    };
    FastPendingEntry next;
    while (lines.Next(line)) {
        // A usual line's fields need no range check: its stamp fits 31 bits, its rates 9 digits.
        const std::int64_t time = line.stamp;
        // A stretch ending at or before `low` is never handed out, so its maxima are never read.
        if (maxima && time > low && !ReadPlainMaxima(line, next))
            break;
        if (pending.have && std::max(time, low) < std::min(pending.time, high)) {
            if (pendingHere)
                readPendingRates();
            Stretch& stretch = out[take.stretches++];
            stretch.from = time;
            stretch.to = pending.time;
            stretch.inRate = pending.inRate;
            stretch.outRate = pending.outRate;
            stretch.inMax.reset();
            stretch.outMax.reset();
            const std::uint64_t length =
                static_cast<std::uint64_t>(pending.time) - static_cast<std::uint64_t>(time);
            if (length > readMaximaBeyond) {
                stretch.inMax = pending.inMax;
                stretch.outMax = pending.outMax;
            }
        }
        pending.have = true;
        pending.time = time;
        pending.inMax = next.inMax;
        pending.outMax = next.outMax;
        pendingLine = line;
        pendingHere = true;
        lines.Take();
        if (take.stretches == capacity)
            break;
    }
    if (pendingHere)
        readPendingRates(); // its bytes are the caller's again once this returns
    take.bytes = lines.Taken();
    return take;
}

} // namespace rodozez
