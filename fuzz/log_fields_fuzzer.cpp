// Cuts arbitrary bytes into fields and reads every field with both integer conversions, checking
// each result against a second, deliberately plain reading of the same rules.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "fuzz_check.h"
#include "log_fields.h"

namespace {

using rodozez::FieldList;
using rodozez::InvalidNumberError;

bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= 32;
}

// The split as a user would do it by hand: one step at a time, no cleverness.
std::vector<std::string> PlainSplit(std::string_view line) {
    line = line.substr(0, line.find('\0'));
    std::vector<std::string> fields;
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
    };
    skipBlanks();
    while (at < line.size()) {
        std::string field;
        if (line[at] == '"') {
            ++at;
            while (at < line.size()) {
                if (line[at] != '"') {
                    field += line[at++];
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    field += '"';
                    at += 2;
                } else {
                    ++at; // the closing quote
                    break;
                }
            }
        } else {
            while (at < line.size() && !IsBlank(line[at]) && line[at] != ',')
                field += line[at++];
        }
        fields.push_back(std::move(field));
        skipBlanks();
        if (at < line.size() && line[at] == ',') {
            ++at;
            skipBlanks();
        }
    }
    return fields;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The significant digits of a run that must be all digits of the kind, or nothing when it is
// empty or holds anything else.
std::optional<std::string_view> Digits(std::string_view run, bool hex) {
    if (run.empty())
        return std::nullopt;
    for (char c : run)
        if (!(hex ? IsHexDigit(c) : IsDigit(c)))
            return std::nullopt;
    const std::size_t first = run.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : run.substr(first);
}

std::uint64_t Value(std::string_view digits, unsigned base) {
    std::uint64_t value = 0;
    for (char c : digits) {
        const unsigned digit = IsDigit(c)               ? static_cast<unsigned>(c - '0')
                               : (c >= 'a' && c <= 'f') ? static_cast<unsigned>(c - 'a' + 10)
                                                        : static_cast<unsigned>(c - 'A' + 10);
        value = value * base + digit;
    }
    return value;
}

std::size_t HexPrefix(std::string_view text, bool bareXCounts) {
    if (text.starts_with('$'))
        return 1;
    if (bareXCounts && (text.starts_with('x') || text.starts_with('X')))
        return 1;
    if (text.starts_with("0x") || text.starts_with("0X"))
        return 2;
    return 0;
}

std::optional<std::int32_t> PlainInt32(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (const std::size_t prefix = HexPrefix(text, true)) {
        const auto digits = Digits(text.substr(prefix), true);
        if (!digits || digits->size() > 8)
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Value(*digits, 16)));
    }
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    const auto digits = Digits(text, false);
    if (!digits || digits->size() > 10)
        return std::nullopt;
    const std::uint64_t magnitude = Value(*digits, 10);
    if (magnitude > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

std::optional<std::int64_t> PlainInt64(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    std::uint64_t bits = 0;
    if (const std::size_t prefix = HexPrefix(text, false)) {
        const auto digits = Digits(text.substr(prefix), true);
        if (!digits || digits->size() > 16)
            return std::nullopt;
        bits = Value(*digits, 16);
    } else {
        const auto digits = Digits(text, false);
        if (!digits || digits->size() > 19)
            return std::nullopt;
        bits = Value(*digits, 10); // 19 digits always fit 64 unsigned bits
        if (bits > (negative ? 9223372036854775808u : 9223372036854775807u))
            return std::nullopt;
    }
    return static_cast<std::int64_t>(negative ? 0 - bits : bits);
}

std::string InvalidMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

// A conversion's result, or the text of the error it raised; any other exception escapes and
// is itself a finding.
template <typename Conversion>
auto Convert(Conversion conversion, std::string_view text)
    -> std::optional<decltype(conversion(text))> {
    try {
        return conversion(text);
    } catch (const InvalidNumberError& error) {
        // what() is a C string: a text with a byte 0 (never a field's) shows up to that byte.
        const std::string message = InvalidMessage(text);
        FUZZ_CHECK_TEXT(error.what(), message.substr(0, message.find('\0')));
        return std::nullopt;
    }
}

// A plain decimal number that fits 32 bits reads alike in both conversions.
bool IsPlainDecimal32(std::string_view text, std::optional<std::int64_t> plain64) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (text.starts_with('-') || text.starts_with('+'))
        text.remove_prefix(1);
    return Digits(text, false).has_value() && plain64 && *plain64 >= INT32_MIN &&
           *plain64 <= INT32_MAX;
}

void CheckConversions(std::string_view text) {
    const auto got32 = Convert([](std::string_view t) { return rodozez::ParseInt32(t); }, text);
    const auto got64 = Convert([](std::string_view t) { return rodozez::ParseInt64(t); }, text);
    const auto want32 = PlainInt32(text);
    const auto want64 = PlainInt64(text);
    if (got32 != want32 || got64 != want64) {
        std::fprintf(stderr, "text '%s': int32 %s%lld (want %s%lld), int64 %s%lld (want %s%lld)\n",
                     rodozez::fuzz::Visible(text).c_str(), got32 ? "" : "invalid ",
                     static_cast<long long>(got32.value_or(0)), want32 ? "" : "invalid ",
                     static_cast<long long>(want32.value_or(0)), got64 ? "" : "invalid ",
                     static_cast<long long>(got64.value_or(0)), want64 ? "" : "invalid ",
                     static_cast<long long>(want64.value_or(0)));
        FUZZ_CHECK(got32 == want32 && got64 == want64);
    }
    if (IsPlainDecimal32(text, want64))
        FUZZ_CHECK(got32 && got64 && *got32 == *got64);
}

void CheckSplit(std::string_view line, FieldList& fields) {
    rodozez::SplitFields(line, fields);
    const std::vector<std::string> want = PlainSplit(line);
    const std::vector<std::string> got = fields.ToVector();
    if (got != want) {
        std::fprintf(stderr, "line '%s'\n", rodozez::fuzz::Visible(line).c_str());
        for (std::size_t i = 0; i < got.size() || i < want.size(); ++i)
            std::fprintf(stderr, "  field %zu: got '%s' want '%s'\n", i,
                         i < got.size() ? rodozez::fuzz::Visible(got[i]).c_str() : "(none)",
                         i < want.size() ? rodozez::fuzz::Visible(want[i]).c_str() : "(none)");
        FUZZ_CHECK(got == want);
    }
    // Every field, an empty one included, consumes at least one byte of the line (its text, its
    // quotes or the comma after it).
    FUZZ_CHECK(fields.Size() <= line.size());
    for (std::size_t i = 0; i < fields.Size(); ++i)
        FUZZ_CHECK_TEXT(fields[i], got[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    // One list for the whole input, as a run reuses one: a second, shorter line must not show
    // anything left over from the first.
    FieldList fields;
    CheckSplit(line, fields);
    for (std::size_t i = 0; i < fields.Size(); ++i)
        CheckConversions(fields[i]);
    CheckSplit(line.substr(line.size() / 2), fields);

    // A split that stops early gives the first fields of the whole split.
    const std::vector<std::string> whole = PlainSplit(line);
    const std::size_t maxFields = size == 0 ? 0 : data[0] % 6;
    rodozez::SplitFields(line, fields, maxFields);
    FUZZ_CHECK(fields.Size() == std::min(maxFields, whole.size()));
    for (std::size_t i = 0; i < fields.Size(); ++i)
        FUZZ_CHECK_TEXT(fields[i], whole[i]);

    // The whole input as one text too: it reaches the conversions with blanks, commas and
    // quotes that a field never holds.
    if (size <= 64)
        CheckConversions(line);
    return 0;
}
