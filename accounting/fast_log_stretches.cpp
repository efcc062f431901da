#include "fast_log_stretches.h"

#include <algorithm>

#include "usual_lines.h"

namespace rodozez {

FastTake TakeUsualStretches(std::string_view bytes, std::int64_t low, std::int64_t high,
                            FastPendingEntry& pending, Stretch* out, std::size_t capacity) {
    FastTake take;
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
    while (lines.Next(line)) {
        // A usual line's fields need no range check: its stamp fits 31 bits, its rates 9 digits.
        const std::int64_t time = line.stamp;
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
        }
        pending.have = true;
        pending.time = time;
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
