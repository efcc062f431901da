// Holds the summary's fast reading of a log to its reference reading: for any file bytes, range,
// maxima and read sizes, the stretches that LogStretches hands out with the fast path on must be
// the very same, ending with the very same error, as those read line by line by the rules.
//
// The input chooses the range, whether the maxima are read, the block size, how many bytes each
// read of the file gives, and the file: the input's own bytes, or a log built from it (bent_logs.h:
// usual entries bent in the ways the fast path must hand over, copies of them, so that time
// stamps come again). The file lives in memory.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bent_logs.h"
#include "fuzz_check.h"
#include "log_stretches.h"

namespace {

using rodozez::fuzz::BuildLog;
using rodozez::fuzz::CloseMemoryFile;
using rodozez::fuzz::CloseMemoryFileQuietly;
using rodozez::fuzz::ConsumeReads;
using rodozez::fuzz::g_file;
using rodozez::fuzz::OpenMemoryFile;
using rodozez::fuzz::ReadMemoryFile;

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
    g_file.reads = ConsumeReads(in);
    const std::string bytes = in.ConsumeBool() ? BuildLog(in) : in.ConsumeRemainingBytesAsString();
    g_file.bytes = bytes;

    rodozez::LogStretchOptions reference = options;
    reference.fast = false;
    options.fast = true;
    FUZZ_CHECK_TEXT(Read(range, options, fromFile), Read(range, reference, fromFile));
    return 0;
}
