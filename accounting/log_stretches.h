#pragma once
// The stretches of an MRTG log, newest entry first: the log as a source of entries for the
// summary and any statistic that reads the same stream (summary.h gives the rules in words).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fast_log_stretches.h"
#include "log_fields.h"
#include "log_file.h"
#include "log_text.h"
#include "stretch.h"

namespace rodozez {

// The seconds [start, end) to be summed, as Unix seconds. A side left empty is open: the start
// then falls on the log's oldest covered second, the end after its newest one (for a log written
// by MRTG, the time stamp of its first entry).
struct SummaryRange {
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
};

// Whatever hands out entries' stretches, one at a time: a log, later an archive.
class StretchSource {
public:
    virtual ~StretchSource() = default;
    // Sets `stretch` to the next one and returns true; false once there are no more. Throws
    // what reading the entries throws.
    virtual bool Next(Stretch& stretch) = 0;
};

// Whatever reads the stream: the charging of periods, a statistic.
class StretchConsumer {
public:
    virtual ~StretchConsumer() = default;
    virtual void Add(const Stretch& stretch) = 0;
};

// Hands every stretch of `source` to each of `consumers` in turn, in one pass.
template <class... Consumers> void Feed(StretchSource& source, Consumers&... consumers) {
    Stretch stretch;
    while (source.Next(stretch))
        (consumers.Add(stretch), ...);
}

struct LogStretchOptions {
    // Fields 3 and 4 (the maxima) are read only for stretches longer than this many seconds;
    // by default never. Where asked for and missing (field 4 of an entry of 4 fields), it stays
    // empty.
    std::uint64_t readMaximaBeyond = std::numeric_limits<std::uint64_t>::max();
    // Whether the usual lines are read by the fast path (fast_log_stretches.h); the reference
    // reading alone otherwise, which the fast path is held to.
    bool fast = true;
    // How much of a log file is asked of the system at a time.
    std::size_t blockSize = LogFile::kBlockSize;
    // How the file is asked of the system (a test or fuzz target reads one from memory).
    os::FileCalls calls = {};
};

// The stretches of a log file or of a text holding one, each whole (not cut to the range), but
// only those with seconds in `range`: the rates (and maxima) are read only for them, so a bad
// rate outside the range ends nothing, while a bad time stamp anywhere does. Throws FileError
// as the report does and InvalidNumberError with the report's message.
class LogStretches final : public StretchSource {
public:
    LogStretches(const std::string& path, const SummaryRange& range,
                 LogStretchOptions options = {});
    LogStretches(std::string_view text, const SummaryRange& range, LogStretchOptions options = {});

    bool Next(Stretch& stretch) override;

    // Closes a file once every stretch was read, reporting a failure to close as FileError.
    void Close();

private:
    bool ReadLine(std::string_view& line);
    bool TakeFast();

    static constexpr std::size_t kBatch = 64;

    std::optional<LogFile> m_file;
    LogText m_text{std::string_view()};
    std::int64_t m_low;
    std::int64_t m_high;
    LogStretchOptions m_options;
    FieldList m_fields;
    // The entry above the current one, whose stretch starts at the current one's time stamp.
    // Its fields are kept as text and read only if that stretch has seconds in the range.
    bool m_havePending = false;
    std::int64_t m_pendingTime = 0;
    std::string m_pendingIn;
    std::string m_pendingOut;
    std::string m_pendingInMax;
    std::string m_pendingOutMax;
    std::size_t m_pendingFields = 0;
    // When set, the pending entry's rates are already read (by the fast path, or for it) and
    // are those in m_fastPending; its text fields above are then stale.
    bool m_pendingRead = false;
    bool m_fastOn = false;
    FastPendingEntry m_fastPending;
    Stretch m_batch[kBatch];
    std::size_t m_batchNext = 0;
    std::size_t m_batchSize = 0;
};

} // namespace rodozez
