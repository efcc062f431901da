#include "fast_log_stretches.h"

#include <algorithm>

#include "usual_lines.h"

namespace rodozez {

FastTake TakeUsualStretches(std::string_view bytes, std::int64_t low, std::int64_t high,
                            FastPendingEntry& pending, Stretch* out, std::size_t capacity) {
    FastTake take;
    if (bytes.size() < fast::kLookahead || capacity == 0)
        return take;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* lineStart = begin; // of the line not yet taken
    fast::LowByteScanner scanner(begin, end);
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
    while (const char* const lineBreak = scanner.Next()) {
        const auto byte = static_cast<unsigned char>(*lineBreak);
        if (lineBreak < lineStart)
            continue; // the line feed of a CR LF pair already taken
        if (byte == kCtrlZ)
            break; // the end of the data is the reference path's to find
        if (!EndsLineOrData(byte))
            continue; // a control byte within the line
        const std::size_t breakSize =
            BreakSize(std::string_view(lineBreak, static_cast<std::size_t>(end - lineBreak)));
        if (breakSize == 0)
            break; // whether a line feed follows is in the next block
        if (end - lineStart < static_cast<std::ptrdiff_t>(fast::kLookahead) ||
            !fast::ReadUsualLine(lineStart, line))
            break;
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
        lineStart = lineBreak + breakSize;
        if (take.stretches == capacity)
            break;
    }
    if (pendingHere)
        readPendingRates(); // its bytes are the caller's again once this returns
    take.bytes = static_cast<std::size_t>(lineStart - begin);
    return take;
}

} // namespace rodozez
