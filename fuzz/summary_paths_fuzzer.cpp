// Holds the summary's fast reading of a log to its reference reading: for any file bytes, range,
// maxima and read sizes, the stretches that LogStretches hands out with the fast path on must be
// the very same, ending with the very same error, as those read line by line by the rules.
//
// The input chooses the range, the block size, how many bytes each read of the file gives, and
// the file: the input's own bytes, or a log built from it, mostly usual entries, each bent now and
// then in one of the ways the fast path must hand over (wide numbers, signs, other blanks, other
// line ends, Ctrl-Z, bad rates and time stamps). The file lives in memory.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "log_stretches.h"

namespace {

struct MemoryFile {
    std::string_view bytes;
    std::vector<std::size_t> reads;
    std::size_t at = 0;
    std::size_t readCount = 0;
};
MemoryFile g_file;

rodozez::os::FileHandle OpenMemoryFile(const std::string&) {
    g_file.at = 0;
    g_file.readCount = 0;
    return 1;
}

std::size_t ReadMemoryFile(rodozez::os::FileHandle, char* buffer, std::size_t size) {
    if (!g_file.reads.empty())
        size = std::min(size, g_file.reads[g_file.readCount++ % g_file.reads.size()]);
    size = std::min(size, g_file.bytes.size() - g_file.at);
    std::memcpy(buffer, g_file.bytes.data() + g_file.at, size);
    g_file.at += size;
    return size;
}

void CloseMemoryFile(rodozez::os::FileHandle) {}
void CloseMemoryFileQuietly(rodozez::os::FileHandle) noexcept {}

// Every stretch as text, one a line, then the error that ended the reading, if any.
std::string Read(const rodozez::SummaryRange& range, rodozez::LogStretchOptions options,
                 bool fromFile) {
    options.calls = {OpenMemoryFile, ReadMemoryFile, CloseMemoryFile, CloseMemoryFileQuietly};
    std::string out;
    try {
        std::optional<rodozez::LogStretches> source;
        if (fromFile)
            source.emplace(std::string("traffic.log"), range, options);
        else
            source.emplace(g_file.bytes, range, options);
        rodozez::Stretch s;
        while (source->Next(s)) {
            out += std::to_string(s.from) + " " + std::to_string(s.to) + " " +
                   std::to_string(s.inRate) + " " + std::to_string(s.outRate) + " " +
                   (s.inMax ? std::to_string(*s.inMax) : "-") + " " +
                   (s.outMax ? std::to_string(*s.outMax) : "-") + "\n";
        }
        source->Close();
    } catch (const std::exception& e) {
        out += std::string("error: ") + e.what() + "\n";
    }
    return out;
}

// One entry of a built log: usual, or bent in one of the ways the fast path must notice.
std::string ConsumeEntry(FuzzedDataProvider& in, std::int64_t& stamp) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        stamp -= in.ConsumeIntegralInRange<std::int64_t>(-100000, 3000000);
        break;
    case 1:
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
    switch (in.ConsumeIntegralInRange(0, 31)) {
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
        fields[in.ConsumeIntegralInRange(0, 4)] = in.ConsumeRandomLengthString(12);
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

std::string BuildLog(FuzzedDataProvider& in) {
    std::int64_t stamp = in.ConsumeIntegralInRange<std::int64_t>(0, 2147483647);
    std::string log = std::to_string(stamp) + " 1580245893 3411582651\n";
    const int count = in.ConsumeIntegralInRange(1, 400);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i)
        log += ConsumeEntry(in, stamp);
    return log;
}

std::optional<std::int64_t> ConsumeSide(FuzzedDataProvider& in) {
    if (in.ConsumeBool())
        return std::nullopt;
    return in.ConsumeBool() ? in.ConsumeIntegral<std::int64_t>()
                            : in.ConsumeIntegralInRange<std::int64_t>(0, 2147483647);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    rodozez::SummaryRange range;
    range.start = ConsumeSide(in);
    range.end = ConsumeSide(in);
    rodozez::LogStretchOptions options;
    if (in.ConsumeIntegralInRange(0, 3) == 0)
        options.readMaximaBeyond = in.ConsumeIntegralInRange<std::uint64_t>(0, 100000);
    options.blockSize = in.ConsumeIntegralInRange<std::size_t>(1, 8192);
    const bool fromFile = in.ConsumeIntegralInRange(0, 3) != 0;
    g_file.reads.assign(in.ConsumeIntegralInRange<std::size_t>(0, 3), 0);
    for (std::size_t& read : g_file.reads)
        read = in.ConsumeIntegralInRange<std::size_t>(1, 4096);
    const std::string bytes = in.ConsumeBool() ? BuildLog(in) : in.ConsumeRemainingBytesAsString();
    g_file.bytes = bytes;

    rodozez::LogStretchOptions reference = options;
    reference.fast = false;
    options.fast = true;
    FUZZ_CHECK_TEXT(Read(range, options, fromFile), Read(range, reference, fromFile));
    return 0;
}
