// Runs the whole summation over arbitrary file bytes. The input is the file; a last byte of 'R'
// takes the eight bytes before it as two Unix times for the range, a last byte of 'D' the sixteen
// bytes before it as two raw doubles; any other input is counted over every date.
//
// The report is checked three ways: against the fixed order of texts, against its own entry lines
// (the totals are the wrapping sums of their byte counts), and against a second, plain run over
// the same bytes built from the field, integer and text helpers (fuzzed on their own).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "date_time.h"
#include "errors.h"
#include "fuzz_check.h"
#include "line_breaks.h"
#include "log_fields.h"
#include "log_summation.h"
#include "report_text.h"

namespace {

using rodozez::TDateTime;

using rodozez::kEntryPattern;
const std::string kSeparator(83, '=');

struct Report final : rodozez::ReportLog {
    std::vector<std::string> lines;
    void Append(std::string_view line) override { lines.emplace_back(line); }
};

struct Outcome {
    std::vector<std::string> lines;
    std::optional<std::string> error; // the InvalidNumberError's message
};

std::int64_t WrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t WrappingMultiply(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

std::string TotalsLine(std::string_view pattern, std::int64_t total) {
    const auto bytes = rodozez::ExtendedFloat::FromInt64(total);
    return rodozez::FormatReportText(pattern,
                                     {total, bytes.DividedByPowerOfTwo(10),
                                      bytes.DividedByPowerOfTwo(20), bytes.DividedByPowerOfTwo(30)},
                                     rodozez::CurrentRegionalSettings());
}

// The run as the file's reader would do it by hand.
Outcome PlainRun(std::string_view bytes, const std::string& path, TDateTime start, TDateTime end) {
    Outcome out;
    auto& lines = out.lines;
    lines = {"Init vars...", "Opening: " + path, "Open", "Pharsing..."};
    std::int64_t totalIn = 0;
    std::int64_t totalOut = 0;
    std::int32_t prevTime = 0;
    bool first = true; // the newest entry only starts the count, whatever its stamp
    rodozez::FieldList fields;
    try {
        // The line-break rule's own plain loop.
        for (std::string_view line; rodozez::TakeLine(bytes, line);) {
            rodozez::SplitFields(line, fields);
            if (fields.Size() <= 3)
                continue;
            const std::int32_t previous = prevTime;
            const auto stamp = static_cast<std::int32_t>(static_cast<std::uint32_t>(
                static_cast<std::uint64_t>(rodozez::ParseInt64(fields[0]))));
            prevTime = stamp;
            const std::int64_t interval = std::int64_t{previous} - std::int64_t{stamp};
            if (first || interval <= 0) {
                first = false;
                continue;
            }
            const TDateTime lineTime = rodozez::UnixToDateTime(stamp);
            if (lineTime < start || lineTime > end)
                continue;
            const std::int64_t rateIn = rodozez::ParseRate(fields[1]);
            const std::int64_t rateOut = rodozez::ParseRate(fields[2]);
            const std::int64_t inBytes = WrappingMultiply(rateIn, interval);
            const std::int64_t outBytes = WrappingMultiply(rateOut, interval);
            totalIn = WrappingAdd(totalIn, inBytes);
            totalOut = WrappingAdd(totalOut, outBytes);
            const std::string date =
                rodozez::DateTimeText(lineTime, rodozez::CurrentRegionalSettings());
            lines.push_back(rodozez::FormatReportText(
                kEntryPattern, {stamp, rateIn, rateOut, std::string_view(date), inBytes, outBytes},
                rodozez::CurrentRegionalSettings()));
        }
    } catch (const rodozez::InvalidNumberError& error) {
        out.error = error.what();
        return out;
    }
    lines.insert(lines.end(), {"Pharsing complette", "RESULT:", kSeparator});
    lines.push_back(TotalsLine("Incoming  : %d (%.4fKB, %.2fMB, %.1fGB)", totalIn));
    lines.push_back(TotalsLine("Outcoming : %d (%.4fKB, %.2fMB, %.1fGB)", totalOut));
    lines.insert(lines.end(), {kSeparator, "File closed", "Done", ""});
    return out;
}

// The integer after `label` in a line, written by "%10d" or "%d" (so spaces may lead it).
std::int64_t IntegerAfter(std::string_view line, std::string_view label, std::size_t from) {
    const std::size_t at = line.find(label, from);
    FUZZ_CHECK(at != std::string_view::npos);
    std::string_view text = line.substr(at + label.size());
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[digits++] - '0');
    FUZZ_CHECK(digits > 0 && digits <= 19);
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

// The report on its own: the fixed order of texts, and totals that add up its entry lines.
void CheckShape(const std::vector<std::string>& lines, const std::string& path, bool failed) {
    const std::vector<std::string> head = {"Init vars...", "Opening: " + path, "Open",
                                           "Pharsing..."};
    FUZZ_CHECK(lines.size() >= head.size());
    for (std::size_t i = 0; i < head.size(); ++i)
        FUZZ_CHECK_TEXT(lines[i], head[i]);

    std::size_t at = head.size();
    std::int64_t sumIn = 0;
    std::int64_t sumOut = 0;
    for (; at < lines.size() && lines[at].starts_with('['); ++at) {
        const std::string_view line = lines[at];
        // The date text comes before " IN:", and the default settings never write that.
        const std::size_t in = line.rfind(" IN:");
        FUZZ_CHECK(in != std::string_view::npos);
        sumIn = WrappingAdd(sumIn, IntegerAfter(line, " IN:", in));
        sumOut = WrappingAdd(sumOut, IntegerAfter(line, ", OUT:", in));
    }
    if (failed) {
        FUZZ_CHECK(at == lines.size()); // no totals after a failure
        return;
    }
    FUZZ_CHECK(lines.size() == at + 9);
    FUZZ_CHECK_TEXT(lines[at], "Pharsing complette");
    FUZZ_CHECK_TEXT(lines[at + 1], "RESULT:");
    FUZZ_CHECK_TEXT(lines[at + 2], kSeparator);
    FUZZ_CHECK(lines[at + 3].starts_with("Incoming  : "));
    FUZZ_CHECK(IntegerAfter(lines[at + 3], "Incoming  : ", 0) == sumIn);
    FUZZ_CHECK(lines[at + 4].starts_with("Outcoming : "));
    FUZZ_CHECK(IntegerAfter(lines[at + 4], "Outcoming : ", 0) == sumOut);
    FUZZ_CHECK_TEXT(lines[at + 5], kSeparator);
    FUZZ_CHECK_TEXT(lines[at + 6], "File closed");
    FUZZ_CHECK_TEXT(lines[at + 7], "Done");
    FUZZ_CHECK_TEXT(lines[at + 8], "");
}

// A file of this process's own in the system's temporary folder, so that fuzzers run side by
// side do not write each other's input.
std::string TempPath() {
    const std::string name = "rodozez-fuzz-" + std::to_string(std::random_device()()) + ".log";
    return (std::filesystem::temp_directory_path() / name).string();
}

template <typename T> T Read(const std::uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TDateTime start = 0;
    TDateTime end = 1e7; // every date a 32-bit time stamp can give
    if (size >= 9 && data[size - 1] == 'R') {
        size -= 9;
        start = rodozez::UnixToDateTime(Read<std::int32_t>(data + size));
        end = rodozez::UnixToDateTime(Read<std::int32_t>(data + size + 4));
    } else if (size >= 17 && data[size - 1] == 'D') {
        size -= 17;
        start = Read<double>(data + size);
        end = Read<double>(data + size + 8);
        if (std::isnan(start) || std::isnan(end))
            return 0; // the date pickers never give NaN, and "outside" has no meaning for it
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    static const std::string path = TempPath();
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        FUZZ_CHECK(file != nullptr);
        FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
        FUZZ_CHECK(std::fclose(file) == 0);
    }

    Report report;
    std::optional<std::string> error;
    try {
        rodozez::ParseLogFile(path, start, end, rodozez::CurrentRegionalSettings(), report);
    } catch (const rodozez::InvalidNumberError& e) {
        error = e.what();
    }
    // Anything else (a FileError on a file just written, a logic error) escapes: a finding.

    CheckShape(report.lines, path, error.has_value());
    const Outcome want = PlainRun(bytes, path, start, end);
    if (error != want.error) {
        std::fprintf(stderr, "error: got '%s', want '%s'\n",
                     rodozez::fuzz::Visible(error.value_or("(none)")).c_str(),
                     rodozez::fuzz::Visible(want.error.value_or("(none)")).c_str());
        FUZZ_CHECK(error == want.error);
    }
    for (std::size_t i = 0; i < report.lines.size() || i < want.lines.size(); ++i)
        FUZZ_CHECK_TEXT(i < report.lines.size() ? report.lines[i] : "(missing)",
                        i < want.lines.size() ? want.lines[i] : "(extra)");
    return 0;
}
