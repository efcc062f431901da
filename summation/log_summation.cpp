#include "log_summation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "fast_entries.h"
#include "log_fields.h"
#include "log_file.h"
#include "report_text.h"
#include "run_state.h"

namespace rodozez {

namespace {

static_assert(RunOptions{}.blockSize == LogFile::kBlockSize);

const std::string kSeparator(83, '=');

// Only the low 32 bits of a time stamp count, as a signed value: 2147483648 is -2147483648.
// Both conversions are modular (unsigned narrowing always, unsigned to signed since C++20).
std::int32_t LowThirtyTwoBits(std::int64_t value) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// Byte counts and totals wrap in two's complement instead of overflowing. Signed overflow is
// undefined, so the arithmetic is done on uint64 (modular by definition) and converted back,
// which C++20 defines as modular too.
std::int64_t WrappingMultiply(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

std::int64_t WrappingAdd(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// The time stamps whose TDateTime lies from startDate to endDate, both included: [first, last],
// empty when first > last. UnixToDateTime never decreases as the stamp grows, so these stamps
// are one unbroken run, found once by bisection; each entry then costs two integer comparisons
// instead of a conversion, with the very same outcome.
struct StampRange {
    std::int64_t first;
    std::int64_t last;
};

// The smallest 32-bit stamp for which `holds` is true, or 2^31 when there is none; `holds`
// must be false up to some stamp and true from there on.
template <class Predicate> std::int64_t FirstStampWhere(Predicate holds) {
    std::int64_t low = INT32_MIN;
    std::int64_t high = std::int64_t{INT32_MAX} + 1;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2; // from INT32_MIN to INT32_MAX
        if (holds(static_cast<std::int32_t>(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

StampRange StampsWithin(TDateTime startDate, TDateTime endDate) {
    // Written as the negations of "earlier than the start" and "later than the end", so that
    // a value that compares with nothing excludes nothing, as the plain comparisons would.
    const std::int64_t first = FirstStampWhere(
        [startDate](std::int32_t time) { return !(UnixToDateTime(time) < startDate); });
    const std::int64_t afterLast =
        FirstStampWhere([endDate](std::int32_t time) { return UnixToDateTime(time) > endDate; });
    return {first, afterLast - 1};
}

std::string TotalsLine(std::string_view pattern, std::int64_t total,
                       const RegionalSettings& settings) {
    const ExtendedFloat bytes = ExtendedFloat::FromInt64(total);
    return FormatReportText(pattern,
                            {total, bytes.DividedByPowerOfTwo(10), bytes.DividedByPowerOfTwo(20),
                             bytes.DividedByPowerOfTwo(30)},
                            settings);
}

} // namespace

void ReportLog::AppendLines(std::string_view lines) {
    while (!lines.empty()) {
        const std::size_t lineFeed = lines.find('\n');
        Append(lines.substr(0, lineFeed));
        lines.remove_prefix(lineFeed == std::string_view::npos ? lines.size() : lineFeed + 1);
    }
}

void ParseLogFile(const std::string& path, TDateTime startDate, TDateTime endDate,
                  const RegionalSettings& settings, ReportLog& log, const RunOptions& options) {
    RunState run;
    log.Append("Init vars...");
    log.Append("Opening: " + path);
    LogFile file(path, options.blockSize, options.calls);
    log.Append("Open");
    log.Append("Pharsing...");

    {
        const StampRange range = StampsWithin(startDate, endDate);
        // What is made from the settings, and the entry pattern, are made once; the texts of
        // one entry are written into reused strings.
        const ReportPattern entryPattern(kEntryPattern);
        DateTimeWriter dateTimeWriter(settings);
        UnixTimeSplitter unixTimeSplitter;
        std::string dateTime;
        std::string entryLine;
        FieldList fields;
        // The usual lines go the fast way, between the lines below; it carries the same state.
        std::optional<FastEntries> fast;
        if (options.entryPath == EntryPath::Fast)
            fast.emplace(settings, range.first, range.last);
        const bool takeFast = fast && fast->Enabled();
        std::string_view line;
        for (;;) {
            if (takeFast)
                file.Skip(fast->Take(file.Unread(), run, log));
            if (!file.ReadLine(line))
                break;
            // Fields 3 and later are never read, and a line of millions of them (a log whose
            // breaks were lost) would otherwise all be held at once.
            SplitFields(line, fields, 4);
            if (fields.Size() <= 3)
                continue; // MRTG's first line, or an empty one
            const std::int32_t previousTime = run.prevTime;
            const std::int32_t time = LowThirtyTwoBits(ParseInt64(fields[0]));
            run.prevTime = time;
            // From -(2^32 - 1) to 2^32 - 1: a 32-bit rate's product fits, a wider rate's may wrap.
            const std::int64_t interval = std::int64_t{previousTime} - std::int64_t{time};
            if (std::exchange(run.firstEntry, false) || interval <= 0)
                continue; // the newest entry, or one not older than the entry before it
            if (time < range.first || time > range.last)
                continue; // its TDateTime is earlier than startDate or later than endDate
            const std::int64_t rateIn = ParseRate(fields[1]);
            const std::int64_t inBytes = WrappingMultiply(rateIn, interval);
            const std::int64_t rateOut = ParseRate(fields[2]);
            const std::int64_t outBytes = WrappingMultiply(rateOut, interval);
            run.totalIn = WrappingAdd(run.totalIn, inBytes);
            run.totalOut = WrappingAdd(run.totalOut, outBytes);
            dateTime.clear();
            // The parts of UnixToDateTime(time), found without the floating-point detour.
            dateTimeWriter.AppendTo(dateTime, unixTimeSplitter.Split(time));
            const ReportArg args[] = {time,    rateIn,  rateOut, std::string_view(dateTime),
                                      inBytes, outBytes};
            entryLine.clear();
            entryPattern.AppendTo(entryLine, args, settings);
            log.Append(entryLine);
        }
    }

    log.Append("Pharsing complette");
    log.Append("RESULT:");
    log.Append(kSeparator);
    log.Append(TotalsLine("Incoming  : %d (%.4fKB, %.2fMB, %.1fGB)", run.totalIn, settings));
    log.Append(TotalsLine("Outcoming : %d (%.4fKB, %.2fMB, %.1fGB)", run.totalOut, settings));
    log.Append(kSeparator);
    file.Close();
    log.Append("File closed");
    log.Append("Done");
    log.Append("");
}

} // namespace rodozez
