#include "fast_log_stretches.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "byte_kinds.h"
#include "usual_lines.h"

namespace rodozez {

namespace {

// The maxima of a usual line that ends in "C" or "C D", each field 1 to 9 digits; false for any
// other end, which the reference reading splits and reads by the rules. Such a line is at most
// 50 bytes long, so that one look at its first 64 bytes (all readable) finds its shape.
bool ReadPlainMaxima(const fast::UsualLine& line, FastPendingEntry& entry) noexcept {
    const auto from = static_cast<unsigned>(line.rateOutText + line.rateOutDigits + 1 - line.text);
    const auto to = static_cast<unsigned>(line.end - line.text);
    if (to > 50)
        return false;
    std::uint64_t digits = 0;
    std::uint64_t spaces = 0;
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const SixteenBytes bytes(line.text + 16 * quarter);
        digits |= std::uint64_t{bytes.Digits()} << (16 * quarter);
        spaces |= std::uint64_t{bytes.Equal(' ')} << (16 * quarter);
    }
    const std::uint64_t tail = ((std::uint64_t{1} << to) - 1) & ~((std::uint64_t{1} << from) - 1);
    const std::uint64_t tailSpaces = spaces & tail;
    if (((digits | spaces) & tail) != tail || (tailSpaces & (tailSpaces - 1)) != 0)
        return false;
    // The field at `from` starts with a digit, as a usual line's fourth field does.
    const unsigned space =
        tailSpaces == 0 ? to : static_cast<unsigned>(std::countr_zero(tailSpaces));
    const unsigned inDigits = space - from;
    if (inDigits - 1 > 8)
        return false;
    entry.inMax = static_cast<std::int64_t>(fast::ReadUpTo10Digits(line.text + from, inDigits));
    entry.hasOutMax = false;
    if (space == to)
        return true;
    const unsigned outDigits = to - space - 1;
    if (outDigits - 1 > 8)
        return false; // none, or too many
    entry.outMax =
        static_cast<std::int64_t>(fast::ReadUpTo10Digits(line.text + space + 1, outDigits));
    entry.hasOutMax = true;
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
                if (pending.hasOutMax)
                    stretch.outMax = pending.outMax;
            }
        }
        pending.have = true;
        pending.time = time;
        if (maxima) {
            pending.inMax = next.inMax;
            pending.outMax = next.outMax;
            pending.hasOutMax = next.hasOutMax;
        }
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
