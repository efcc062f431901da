#pragma once
// What the differential fuzz targets of the fast paths share: a log file held in memory, read a
// chosen number of bytes at a time, and logs built from the input, mostly usual entries, each
// bent now and then in one of the ways a fast path must hand over to its reference path.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "log_file_os.h"

namespace rodozez::fuzz {

// The file the run reads, held in memory, and how much each read of it gives: all that is asked
// when `reads` is empty, else each of `reads` in turn (never 0, which would mean the end). The
// run reaches it through its calls to the system, plain functions, so it is a global.
struct MemoryFile {
    std::string_view bytes;
    std::vector<std::size_t> reads;
    std::size_t at = 0;
    std::size_t readCount = 0;
};
inline MemoryFile g_file;

inline rodozez::os::FileHandle OpenMemoryFile(const std::string&) {
    g_file.at = 0;
    g_file.readCount = 0;
    return 1;
}

inline std::size_t ReadMemoryFile(rodozez::os::FileHandle, char* buffer, std::size_t size) {
    if (!g_file.reads.empty())
        size = std::min(size, g_file.reads[g_file.readCount++ % g_file.reads.size()]);
    size = std::min(size, g_file.bytes.size() - g_file.at);
    std::memcpy(buffer, g_file.bytes.data() + g_file.at, size);
    g_file.at += size;
    return size;
}

inline void CloseMemoryFile(rodozez::os::FileHandle) {}
inline void CloseMemoryFileQuietly(rodozez::os::FileHandle) noexcept {}

// One entry of a built log: usual, or bent in one of the ways the fast path must notice.
inline std::string ConsumeEntry(FuzzedDataProvider& in, std::int64_t& stamp) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        stamp -= 300;
        break;
    case 1:
        stamp -= in.ConsumeIntegralInRange<std::int64_t>(-100000, 3000000);
        break;
    case 2:
        stamp = in.ConsumeIntegralInRange<std::int64_t>(0, 9999999999);
        break;
    default:
        stamp -= in.ConsumeIntegralInRange<std::int64_t>(1, 86400);
        break;
    }
    const auto rate = [&in] {
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return in.ConsumeIntegralInRange<std::int64_t>(0, 9);
        case 1:
            return in.ConsumeIntegralInRange<std::int64_t>(100000000, 4294967295);
        case 2:
            return in.ConsumeIntegralInRange<std::int64_t>(0, 99999999999);
        default:
            return in.ConsumeIntegralInRange<std::int64_t>(0, 3000000);
        }
    };
    std::string fields[5] = {std::to_string(stamp), std::to_string(rate()), std::to_string(rate()),
                             std::to_string(rate()), std::to_string(rate())};
    std::string separator = " ";
    std::string lineEnd = "\n";
    std::size_t fieldCount = 5;
    switch (in.ConsumeIntegralInRange(0, 47)) {
    case 0:
        lineEnd = "\r\n";
        break;
    case 1:
        lineEnd = "\r";
        break;
    case 2:
        separator = "\t";
        break;
    case 3:
        separator = "  ";
        break;
    case 4:
        separator = ",";
        break;
    case 5:
        fields[in.ConsumeIntegralInRange(0, 2)].insert(0, in.ConsumeBool() ? "0" : "00000000");
        break;
    case 6:
        fields[in.ConsumeIntegralInRange(0, 2)].insert(0, in.ConsumeBool() ? "-" : "+");
        break;
    case 7:
        fieldCount = in.ConsumeIntegralInRange<std::size_t>(0, 4);
        break;
    case 8:
        fields[3] = in.ConsumeRandomLengthString(200); // anything after the fourth field starts
        break;
    case 9:
        lineEnd = in.ConsumeBool() ? "\x1A" : std::string(1, '\0') + "\n";
        break;
    case 10:
        fields[in.ConsumeIntegralInRange(0, 3)] = in.ConsumeRandomLengthString(12);
        break;
    case 11:
        lineEnd = "\n\n";
        break;
    case 12:
        fields[0].insert(0, " ");
        break;
    default:
        break;
    }
    std::string line;
    for (std::size_t i = 0; i < fieldCount; ++i)
        line += (i == 0 ? "" : separator) + fields[i];
    return line + lineEnd;
}

inline std::string BuildLog(FuzzedDataProvider& in) {
    std::int64_t stamp = in.ConsumeIntegralInRange<std::int64_t>(0, 2147483647);
    std::string entries = std::to_string(stamp) + " 1580245893 3411582651\n";
    const int count = in.ConsumeIntegralInRange(1, 300);
    const std::size_t copies = in.ConsumeIntegralInRange<std::size_t>(1, 3);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i)
        entries += ConsumeEntry(in, stamp);
    // Copies of the same entries: a stamp met again, after newer ones.
    std::string log;
    for (std::size_t i = 0; i < copies; ++i)
        log += entries;
    return log;
}

// How the file is read: mostly some hundreds of bytes at a time, so that lines end at, and
// straddle, the ends of what was read while the fast path still finds whole lines to take; now
// and then all that is asked, as from a disk.
inline std::vector<std::size_t> ConsumeReads(FuzzedDataProvider& in) {
    std::vector<std::size_t> reads(in.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (std::size_t& read : reads)
        read = in.ConsumeIntegralInRange<std::size_t>(1, 4096);
    return reads;
}

} // namespace rodozez::fuzz
