// Holds the run's fast path to its reference path: for any file bytes, regional settings and
// range, a run that takes the usual lines the fast way must append the very same lines, and end
// with the very same error, as a run that reads every line by the rules.
//
// The input chooses the settings (the examples, the clock flags' pictures with plain or odd
// texts, or anything at all), the range, and the file: either the input's own bytes, or a log
// built from it: entries one after the other, mostly usual, each bent in one of many ways the fast
// path must hand over (wide numbers, signs, other blanks, other line ends, Ctrl-Z, long lines).
// It also chooses how many bytes each read of the file gives (all that is asked, or a few at a
// time, as a pipe or a network share may), so that lines straddle the ends of what was read
// without logs of many blocks: the file lives in memory, and a short log makes a quick input.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "date_time.h"
#include "errors.h"
#include "fuzz_check.h"
#include "log_summation.h"
#include "regional_settings.h"

namespace {

using rodozez::EntryPath;
using rodozez::RegionalSettings;
using rodozez::TDateTime;

// The report's lines in one text, each after its length, so that two reports compare at once
// (a line may hold any byte, a line feed included).
struct Report final : rodozez::ReportLog {
    std::string text;
    void Append(std::string_view line) override {
        const std::size_t size = line.size();
        text.append(reinterpret_cast<const char*>(&size), sizeof size);
        text.append(line);
    }
};

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t size = 0;
        std::memcpy(&size, text.data(), sizeof size);
        lines.push_back(text.substr(sizeof size, size));
        text.remove_prefix(sizeof size + size);
    }
    return lines;
}

struct Outcome {
    std::string report;
    std::optional<std::string> error;
};

// The file the run reads, held in memory, and how much each read of it gives: all that is asked
// when `reads` is empty, else each of `reads` in turn (never 0, which would mean the end). The
// run reaches it through its calls to the system, plain functions, so it is a global.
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

Outcome Run(TDateTime start, TDateTime end, EntryPath entryPath) {
    const rodozez::os::FileCalls calls{OpenMemoryFile, ReadMemoryFile, CloseMemoryFile,
                                       CloseMemoryFileQuietly};
    Report report;
    Outcome outcome;
    rodozez::RunOptions options;
    options.entryPath = entryPath;
    try {
        options.calls = calls;
        rodozez::ParseLogFile("traffic.log", start, end, rodozez::CurrentRegionalSettings(), report,
                              options);
    } catch (const rodozez::InvalidNumberError& e) {
        outcome.error = e.Message();
    }
    outcome.report = std::move(report.text);
    return outcome;
}

std::string PickText(FuzzedDataProvider& in, std::initializer_list<const char*> choices,
                     std::size_t maxLength) {
    const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, choices.size());
    if (pick == choices.size())
        return in.ConsumeRandomLengthString(maxLength);
    return *(choices.begin() + pick);
}

RegionalSettings ConsumeSettings(FuzzedDataProvider& in) {
    RegionalSettings settings;
    settings.DatePicture =
        PickText(in,
                 {"m/d/yy", "dd.MM.yyyy", "M/d/yyyy", "yyyy-mm-dd", "dddd, d. mmmm yyyy",
                  "d mmm yy hh:nn", "'a\nb' d/m", "ddddd", "dddd dddd dddd mmmm mmmm", "c"},
                 40);
    settings.DateMark = PickText(in, {"/", ".", "-", "\xE5\xB9\xB4"}, 4);
    settings.TimeMark = PickText(in, {":", ".", "\xE6\x99\x82", "\n"}, 4);
    const std::string am = PickText(in, {"am", "AM", "", "\xE5\x8D\x88\xE5\x89\x8D"}, 12);
    settings.AmText = am;
    settings.PmText = PickText(in, {"pm", "PM", "", "nachmittags-spaet"}, 12);
    settings.HourLeadingZero = in.ConsumeBool();
    settings.TwentyFourHour = in.ConsumeBool();
    settings.MarkerBeforeTime = in.ConsumeBool();
    settings.TimePicture = rodozez::BuildTimePicture(
        settings.HourLeadingZero, settings.TwentyFourHour, settings.MarkerBeforeTime);
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        settings.TimePicture = PickText(in, {"hh:nn:ss", "h:mm:ss AMPM ", "h:mm:ss am/pm"}, 30);
    if (in.ConsumeIntegralInRange(0, 3) == 0) {
        settings.MonthNames[8] = "Septembre, le mois tres long";
        settings.MonthNames[10] = "\xD0\x9D\xD0\xBE\xD1\x8F\xD0\xB1\xD1\x80\xD1\x8C";
        settings.DayNames[3] = in.ConsumeRandomLengthString(20);
    }
    return settings;
}

// One entry of a built log: usual, or bent in one of the ways the fast path must notice.
std::string ConsumeEntry(FuzzedDataProvider& in, std::int64_t& stamp) {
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

std::string BuildLog(FuzzedDataProvider& in) {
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
std::vector<std::size_t> ConsumeReads(FuzzedDataProvider& in) {
    std::vector<std::size_t> reads(in.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (std::size_t& read : reads)
        read = in.ConsumeIntegralInRange<std::size_t>(1, 4096);
    return reads;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const rodozez::ScopedRegionalSettings settings(ConsumeSettings(in));
    TDateTime start = 0;
    TDateTime end = 1e7; // every date a 32-bit time stamp can give
    if (in.ConsumeBool()) {
        start = rodozez::UnixToDateTime(in.ConsumeIntegral<std::int32_t>());
        end = rodozez::UnixToDateTime(in.ConsumeIntegral<std::int32_t>());
    }
    g_file.reads = ConsumeReads(in);
    const std::string bytes = in.ConsumeBool() ? BuildLog(in) : in.ConsumeRemainingBytesAsString();
    g_file.bytes = bytes;

    const Outcome fast = Run(start, end, EntryPath::Fast);
    const Outcome reference = Run(start, end, EntryPath::Reference);
    FUZZ_CHECK_TEXT(fast.error.value_or("(none)"), reference.error.value_or("(none)"));
    if (fast.report != reference.report) {
        const auto fastLines = Lines(fast.report);
        const auto referenceLines = Lines(reference.report);
        for (std::size_t i = 0; i < fastLines.size() || i < referenceLines.size(); ++i)
            FUZZ_CHECK_TEXT(i < fastLines.size() ? fastLines[i] : "(missing)",
                            i < referenceLines.size() ? referenceLines[i] : "(extra)");
    }
    return 0;
}
