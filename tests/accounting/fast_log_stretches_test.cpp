// The fast reading of a log's usual lines against the reference reading, over logs that mix
// usual lines with every kind the fast path must hand over, read in blocks of many sizes so that
// lines straddle the ends of blocks and the 64-byte window.

#include "log_stretches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rodozez {
namespace {

// An empty optional, used for a range end that is not set.
constexpr std::optional<std::int64_t> kOpen;
// The largest uint64, used as readMaximaBeyond so that no stretch is long enough for its maxima to
// be read.
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// Global so the plain function pointers in the options can reach it; Read sets it before each
// reading, so only one reading may be under way at a time.
std::string_view g_bytes; // the file the reads below give, from memory
// Position of the next byte to give, reset by every open.
std::size_t g_at = 0;

// The path is ignored and handle 1 returned; every open starts the same text from its first byte.
os::FileHandle OpenMemory(const std::string&) {
    g_at = 0;
    return 1;
}
std::size_t ReadMemory(os::FileHandle, char* buffer, std::size_t size) {
    // The request is clamped to the bytes left, so the last read is short and any read after that
    // returns 0.
    size = std::min(size, g_bytes.size() - g_at);
    std::memcpy(buffer, g_bytes.data() + g_at, size);
    g_at += size;
    return size;
}
// Nothing to release for a text in memory.
void CloseMemory(os::FileHandle) {}
void CloseMemoryQuietly(os::FileHandle) noexcept {}

// The outcome of one reading: the stretches given before the end or an error, and the error's text
// if one was thrown. The defaulted == lets two readings be compared whole.
struct Reading {
    std::vector<Stretch> stretches;
    std::string error;
    bool operator==(const Reading&) const = default;
};

// Reads the log either as a file, taken in blocks through the memory calls, or straight from the
// text, and gathers stretches until Next returns false or an exception stops the reading.
Reading Read(std::string_view log, SummaryRange range, LogStretchOptions options, bool fromFile) {
    g_bytes = log;
    // The memory calls replace the file calls for every reading, fast or reference alike.
    options.calls = {OpenMemory, ReadMemory, CloseMemory, CloseMemoryQuietly};
    Reading reading;
    try {
        // Held in an optional so that an exception from either constructor lands in the same
        // catch.
        std::optional<LogStretches> source;
        if (fromFile)
            source.emplace(std::string("traffic.log"), range, options);
        else
            source.emplace(log, range, options);
        Stretch stretch;
        while (source->Next(stretch))
            reading.stretches.push_back(stretch);
    } catch (const std::exception& error) {
        // Stretches gathered before the error are kept, so two readings must agree on both the
        // stretches and the message.
        reading.error = error.what();
    }
    return reading;
}

// `count` usual entries 300 s apart below `newest`, with rates of 1 to 9 digits.
std::string UsualEntries(std::int64_t newest, int count, std::string_view lineEnd = "\n") {
    // Each line is a time stamp and four numbers ending in 5; with newest 1000000 and count 400,
    // stamps run down from 1000000 to 880300.
    std::string text;
    for (int i = 0; i < count; ++i) {
        // 7919 × i spreads the rates over more digits as i grows: i = 0 gives 0 and i = 399 gives
        // 3159681.
        const std::int64_t rate = (std::int64_t{i} * 7919) % 1'000'000'000;
        text += std::to_string(newest - 300 * i) + " " + std::to_string(rate) + " " +
                std::to_string(rate / 3) + " " + std::to_string(rate + 1) + " 5";
        // The line end is a parameter so that the CR LF and lone CR logs can be built.
        text += lineEnd;
    }
    return text;
}

struct LogCase {
    const char* name;
    std::string log;
};

// older starts at 879000, below usual's oldest stamp 880300, leaving a gap from 879000 to 879990
// where each case puts its odd lines.
std::vector<LogCase> Logs() {
    const std::string usual = UsualEntries(1'000'000, 400);
    const std::string older = UsualEntries(879'000, 300);
    // Cases cover line ends, a missing last break, a Ctrl-Z byte ending the data, signs and zeros,
    // numbers from 2^32 up, other separators, bad fields, short lines, control and zero bytes, a
    // 5000-digit field and many shapes of the last fields.
    return {
        {"usual", "1000000 5 6\n" + usual + older},
        {"CR LF", "1000000 5 6\r\n" + UsualEntries(1'000'000, 400, "\r\n")},
        {"lone CR", UsualEntries(1'000'000, 300, "\r")},
        {"no break at the end", usual + "879000 1 2 3"},
        {"Ctrl-Z ends the data", usual + "\x1A" + older},
        {"leading zeros and signs", usual + "0879990 007 0 1 2\n879980 +5 -6 7 8\n" + older},
        {"wide rates and stamps", usual + "879990 4294967296 1 2 3\n9999999999 1 2 3 4\n" + older},
        {"tabs, commas, double spaces",
         usual + "879990\t1\t2\t3\n879980,1,2,3\n879970  1 2 3\n" + older},
        {"bad rate", usual + "879990 1x 2 3 4\n" + older},
        {"bad time stamp", usual + "87999O 1 2 3 4\n" + older},
        {"short and empty lines", usual + "879990 1 2\n\n \n879980 1\n" + older},
        {"a byte 0 and control bytes",
         usual + "879990 1 2 3\x01 4\n" + std::string("879980 1 2\0 4\n", 14) + older},
        {"a long line", usual + "879990 1 2 3 " + std::string(5000, '9') + "\n" + older},
        {"maxima of every shape",
         usual +
             "879990 1 2 3\n879980 1 2 3 4 5\n879970 1 2 3 \n879960 1 2 0003 0004\n"
             "879950 1 2 1234567890 5\n879940 1 2 3x 4\n879930 1 2 3 4x\n879920 1 2 3  4\n"
             "879910 1 2 3 4\r\n879900 1 2 -3 4\n879000 1 2 999999999 999999999\n" +
             older},
    };
}

// For every log, range, block size, source and maxima setting, the fast reading must give exactly
// what the reference reading gives, errors included.
TEST(FastLogStretchesTest, GiveTheReferenceReadingsStretchesAndErrors) {
    // Ranges: fully open, from 900000 on, up to 950000, a window around the odd lines, and one
    // above every stamp.
    const std::vector<SummaryRange> ranges = {
        {kOpen, kOpen}, {900'000, kOpen}, {kOpen, 950'000}, {870'000, 880'100}, {2'000'000, kOpen}};
    for (const LogCase& log : Logs()) {
        for (const SummaryRange& range : ranges) {
            // Sizes near 64 put line ends on both sides of the 64-byte window, and size 1 splits
            // every line.
            for (const std::size_t blockSize : {1u, 7u, 63u, 64u, 65u, 100u, 4096u, 65536u}) {
                for (const bool fromFile : {true, false}) {
                    // Maxima never read, read for every stretch, or only for those longer than
                    // the 300 s between usual entries.
                    for (const std::uint64_t maxima :
                         {kNever, std::uint64_t{0}, std::uint64_t{300}}) {
                        // For a text, only block size 1 is run, so each text case is read once per
                        // range and maxima setting.
                        if (!fromFile && blockSize != 1)
                            continue; // a text in memory has no blocks
                        LogStretchOptions options;
                        options.blockSize = blockSize;
                        options.readMaximaBeyond = maxima;
                        // The reference copies every option and turns fast off, so the two
                        // readings differ in that alone.
                        LogStretchOptions reference = options;
                        reference.fast = false;
                        const Reading want = Read(log.log, range, reference, fromFile);
                        EXPECT_EQ(Read(log.log, range, options, fromFile), want)
                            << log.name << ", block " << blockSize << (fromFile ? "" : ", text")
                            << ", maxima beyond " << maxima;
                    }
                }
            }
        }
    }
}

// A bad rate ends the reading only when its stretch falls inside the range, while a bad time stamp
// ends it wherever it lies.
TEST(FastLogStretchesTest, EndOnlyForABadRateInTheRangeOrABadTimeStampAnywhere) {
    const std::string usual = UsualEntries(1'000'000, 400);
    const std::string older = UsualEntries(879'000, 300);
    LogStretchOptions options;
    options.blockSize = 4096;
    // The bad rate's stretch (879'000, 879'990] lies outside this range: nothing ends.
    const std::string badRate = usual + "879990 1x 2 3 4\n" + older;
    EXPECT_EQ(Read(badRate, {950'000, kOpen}, options, true).error, "");
    // With the range fully open, the bad rate's stretch is read and its text is quoted in the
    // message.
    EXPECT_EQ(Read(badRate, {kOpen, kOpen}, options, true).error,
              "'1x' is not a valid integer value");
    const std::string badStamp = usual + "87999O 1 2 3 4\n" + older;
    // The same range as the bad-rate case above still ends on a bad stamp lying outside it.
    EXPECT_EQ(Read(badStamp, {950'000, kOpen}, options, true).error,
              "'87999O' is not a valid integer value");
}

} // namespace
} // namespace rodozez
