// Holds the run's fast path to its reference path: for any file bytes, regional settings and
// range, a run that takes the usual lines the fast way must append the very same lines, and end
// with the very same error, as a run that reads every line by the rules.
//
// The input chooses the settings (the examples, the clock flags' pictures with plain or odd
// texts, or anything at all), the range, and the file: either the input's own bytes, or a log
// built from it: entries one after the other, mostly usual, each bent in one of many ways the fast
// path must hand over (wide numbers, signs, other blanks, other line ends, Ctrl-Z, long lines),
// and repeated so that lines also straddle the blocks in which the file is read.

#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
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

struct Report final : rodozez::ReportLog {
    std::vector<std::string> lines;
    void Append(std::string_view line) override { lines.emplace_back(line); }
};

struct Outcome {
    std::vector<std::string> lines;
    std::optional<std::string> error;
};

Outcome Run(const std::string& path, TDateTime start, TDateTime end, EntryPath entryPath) {
    Report report;
    Outcome outcome;
    rodozez::RunOptions options;
    options.entryPath = entryPath;
    try {
        rodozez::ParseLogFile(path, start, end, rodozez::CurrentRegionalSettings(), report,
                              options);
    } catch (const rodozez::InvalidNumberError& e) {
        outcome.error = e.Message();
    }
    outcome.lines = std::move(report.lines);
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
    const std::size_t copies = in.ConsumeIntegralInRange<std::size_t>(1, 40);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i)
        entries += ConsumeEntry(in, stamp);
    // Copies of the same entries run on to, and across, the ends of the file's blocks.
    std::string log;
    for (std::size_t i = 0; i < copies; ++i)
        log += entries;
    return log;
}

std::string TempPath() {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/rodozez-paths-fuzz-" + std::to_string(getpid()) + ".log";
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
    const std::string bytes = in.ConsumeBool() ? BuildLog(in) : in.ConsumeRemainingBytesAsString();

    static const std::string path = TempPath();
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        FUZZ_CHECK(file != nullptr);
        FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
        FUZZ_CHECK(std::fclose(file) == 0);
    }

    const Outcome fast = Run(path, start, end, EntryPath::Fast);
    const Outcome reference = Run(path, start, end, EntryPath::Reference);
    FUZZ_CHECK_TEXT(fast.error.value_or("(none)"), reference.error.value_or("(none)"));
    for (std::size_t i = 0; i < fast.lines.size() || i < reference.lines.size(); ++i)
        FUZZ_CHECK_TEXT(i < fast.lines.size() ? fast.lines[i] : "(missing)",
                        i < reference.lines.size() ? reference.lines[i] : "(extra)");
    return 0;
}
