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

#include "bent_logs.h"
#include "date_time.h"
#include "errors.h"
#include "fuzz_check.h"
#include "log_summation.h"
#include "regional_settings.h"

namespace {

using rodozez::fuzz::BuildLog;
using rodozez::fuzz::CloseMemoryFile;
using rodozez::fuzz::CloseMemoryFileQuietly;
using rodozez::fuzz::ConsumeReads;
using rodozez::fuzz::g_file;
using rodozez::fuzz::OpenMemoryFile;
using rodozez::fuzz::ReadMemoryFile;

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
