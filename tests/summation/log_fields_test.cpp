/*
 * Tests the field splitter (SplitFields into a reused FieldList) and the integer readers
 * ParseInt32, ParseInt64 and ParseRate. Most tests are tables of cases run in a loop under
 * SCOPED_TRACE. HandSplit is a plain byte-by-byte splitter that the fast splitter is checked
 * against, and the readers are checked against naive digit sums and snprintf output. Every
 * rejection must throw InvalidNumberError whose Message() holds the whole text, and what() holds
 * the text up to its first byte 0. The global operator new is replaced to count heap allocations,
 * so one test can show that splitting into a grown FieldList allocates nothing.
 */
#include "errors.h"
#include "log_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Counts the test program's heap allocations, so a test can show that a split allocates nothing.
namespace {
// Counts every heap allocation in the program, gtest's included; tests read only the difference
// across a loop that makes no gtest calls, so relaxed ordering is enough.
std::atomic<long> g_allocations{0};
}

// Replaces the global operator new. Every allocation bumps the counter before memory is taken from
// malloc.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request asks malloc for one byte, so that a null pointer can only mean failure,
    // and failure then throws bad_alloc as operator new must.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// GCC sees free() given what operator new returned and, once it inlines the pair, takes the
// replacement for a mismatch; here new is malloc, so the pair matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Frees with free() because the replacement new takes memory from malloc.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form ignores the size and frees the same way, so memory from operator new is freed by
// free() whichever form the compiler picks.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace rodozez {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using Fields = std::vector<std::string>;

// Uses a fresh FieldList on each call and returns the fields as a vector of strings, so EXPECT_EQ
// can compare them with a case's wanted list.
Fields Split(std::string_view line) {
    FieldList fields;
    SplitFields(line, fields);
    return fields.ToVector();
}

// What an InvalidNumberError that `call` throws says, through what() and in whole.
struct Caught {
    // Text from what(); being a C string, it ends at the first byte 0.
    std::string what;
    // Text from Message(), which the tests expect to carry the whole offending text, byte 0
    // included.
    std::string message;
};
// Catches only InvalidNumberError, so any other exception escapes and fails the test. When nothing
// is thrown, the placeholder can never equal a MessageFor result, because MessageFor text always
// begins with a quote.
template <typename Call> Caught CatchInvalidNumber(Call call) {
    try {
        call();
    } catch (const InvalidNumberError& error) {
        return {error.what(), error.Message()};
    }
    return {"(nothing thrown)", "(nothing thrown)"};
}

// Builds the exact rejection text; for example "12x" gives "'12x' is not a valid integer value".
std::string MessageFor(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

// Both conversions, and the rate reader built on them, reject `text`, naming it whole in the
// message.
void ExpectBothReject(std::string_view text) {
    const std::string want = MessageFor(text);
    const std::string wantWhat = want.substr(0, want.find('\0')); // what() is a C string
    const Caught by32 = CatchInvalidNumber([&] { (void)ParseInt32(text); });
    EXPECT_EQ(by32.message, want) << "ParseInt32";
    EXPECT_EQ(by32.what, wantWhat) << "ParseInt32";
    const Caught by64 = CatchInvalidNumber([&] { (void)ParseInt64(text); });
    EXPECT_EQ(by64.message, want) << "ParseInt64";
    EXPECT_EQ(by64.what, wantWhat) << "ParseInt64";
    // For ParseRate only the whole message is compared, not what().
    const Caught byRate = CatchInvalidNumber([&] { (void)ParseRate(text); });
    EXPECT_EQ(byRate.message, want) << "ParseRate";
}

// Makes bytes readable in trace output: bytes 32 to 126 stay as they are, and any other byte
// becomes \xHH, so byte 0 shows as \x00 and 0xA0 as \xA0. The buffer of 8 holds the four
// characters plus the terminator.
std::string Printable(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

// ---- Splitting ----

struct SplitCase {
    const char* name;
    // A string_view, so that cases written with the sv suffix keep an embedded byte 0; a plain
    // literal would stop at it.
    std::string_view line;
    Fields want;
};

// The rules these cases pin down: bytes 1 to 32 are blanks and 0x7F is not; byte 0 ends the line;
// bytes from 128 up are text. A comma ends a field even when nothing precedes it, but a comma at
// the very end adds no field. So "," gives {""}, "5," gives {"5"}, and "5,," gives {"5", ""},
// since the second comma ends an empty field.
const SplitCase kSplitCases[] = {
    {"spaces", "100 12 34 56 78", {"100", "12", "34", "56", "78"}},
    {"commas", "100,12,34,56,78", {"100", "12", "34", "56", "78"}},
    {"blanks beside commas", "100 ,12, 34 , 56,78", {"100", "12", "34", "56", "78"}},
    {"tabs and runs of blanks", "100\t12   34 \t 56\t\t78", {"100", "12", "34", "56", "78"}},
    {"leading and trailing blanks", " \t100 12 34 56 78\r\n ", {"100", "12", "34", "56", "78"}},
    {"line feed inside the line", "100\n12", {"100", "12"}},
    {"every control byte is a blank",
     "a\x01"
     "b\x1F"
     "c\x7F"
     "d",
     {"a", "b",
      "c\x7F"
      "d"}},
    {"three fields", "100 12 34", {"100", "12", "34"}},
    {"empty field between commas", "100,,34,56", {"100", "", "34", "56"}},
    {"empty field between blank commas", "100 , , 34", {"100", "", "34"}},
    {"single comma", ",", {""}},
    {"two commas", ",,", {"", ""}},
    {"comma then 5", ",5", {"", "5"}},
    {"blanks, comma then 5", "  ,5", {"", "5"}},
    {"5 then comma", "5,", {"5"}},
    {"5 then comma and blanks", "5 , \t", {"5"}},
    {"5 then two commas", "5,,", {"5", ""}},
    {"5 then two commas with blanks", "5 , , ", {"5", ""}},
    {"empty line", "", {}},
    {"blanks only", " \t\r\n\x01\x1F ", {}},
    {"byte 0 inside a field",
     "12\0"
     "3"sv,
     {"12"}},
    {"byte 0 after fields", "100 12\0 34 56 78"sv, {"100", "12"}},
    {"byte 0 first",
     "\0"
     "100 12 34 56"sv,
     {}},
    {"byte 0 after a comma", "5,\0,,"sv, {"5"}},
    {"high bytes are text", "\x80\xFF,\xA0\xE9 \x81\x2C", {"\x80\xFF", "\xA0\xE9", "\x81"}},
    {"quote inside a field", "12\"34 5", {"12\"34", "5"}},
    {"other punctuation is text", "1;2 3.5 'a'", {"1;2", "3.5", "'a'"}},
};

TEST(SplitFields, CutsLinesAtBlanksAndCommas) {
    for (const auto& c : kSplitCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Split(c.line), c.want);
    }
}

// A quote opens a field only as its first byte (inside a field it is text, as in 12"34). Inside
// quotes a doubled quote stands for one quote, and blanks and commas are kept. The closing quote
// ends the field even when text follows at once, and a quote left open runs to the line's end or
// to a byte 0.
const SplitCase kQuotedCases[] = {
    {"blanks and commas inside quotes", "\"1 2,3\" 4", {"1 2,3", "4"}},
    {"doubled quote", "\"a\"\"b\"", {"a\"b"}},
    {"two quotes only", "\"\"", {""}},
    {"text straight after the closing quote", "\"12\"34", {"12", "34"}},
    {"comma after the closing quote", "\"12\" , \"34\"", {"12", "34"}},
    {"unterminated", "\"123", {"123"}},
    {"unterminated after a pair", "\"a\"\",b c", {"a\",b c"}},
    {"pair at the very end", "\"ab\"\"", {"ab\""}},
    {"three quotes", "\"\"\"", {"\""}},
    {"quoted pair then closing quote", "\"ab\"\"\"", {"ab\""}},
    {"byte 0 inside quotes", "\"12\0 34\""sv, {"12"}},
    {"blanks kept inside quotes", "\"  42\"", {"  42"}},
    {"trailing blanks kept inside quotes", "\"42  \"", {"42  "}},
    {"quoted fields and empty ones", "\"a\" \"b\",,\"c\"", {"a", "b", "", "c"}},
    {"two empty quoted fields", "\"\",\"\"", {"", ""}},
    {"comma then quoted field", ",\"\"", {"", ""}},
    {"trailing comma after quotes", "\"x\",", {"x"}},
    {"quoted high bytes", "\"\xFF\xA0 \x80\"", {"\xFF\xA0 \x80"}},
};

TEST(SplitFields, ReadsQuotedFields) {
    for (const auto& c : kQuotedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Split(c.line), c.want);
    }
}

// Unquoted fields are scanned eight bytes at a time: a field end must be found at every place
// of a long field, and bytes next to the separators in value must not end it.
TEST(SplitFields, FindsTheEndOfALongFieldAtEveryPlace) {
    // A 21-byte field crosses two eight-byte steps, and every one of its places gets a separator
    // in turn.
    const std::string field(21, '7');
    for (std::size_t place = 0; place < field.size(); ++place) {
        const std::string before = field.substr(0, place);
        const std::string after = field.substr(place + 1);
        // Drops an empty side, since blanks at either end of a line make no field; for example a
        // blank at place 0 leaves only the 20 sevens after it.
        const auto nonEmpty = [](std::initializer_list<std::string> texts) {
            Fields fields;
            for (const std::string& text : texts)
                if (!text.empty())
                    fields.push_back(text);
            return fields;
        };
        // Any byte from 1 to 32 splits the field in two exactly as a space does.
        for (const char blank : {' ', '\x01', '\t', '\x20'}) {
            std::string line = field;
            line[place] = blank;
            EXPECT_EQ(Split(line), nonEmpty({before, after})) << place << " " << int{blank};
        }
        std::string line = field;
        line[place] = ',';
        // The part before a comma is kept even when empty (a comma at place 0 gives {"", rest}),
        // while an empty part after it is dropped, because a trailing comma adds no field.
        Fields withComma = {before};
        if (!after.empty())
            withComma.push_back(after);
        EXPECT_EQ(Split(line), withComma) << place;
        // A byte 0 ends the line, so only the text before it remains.
        line[place] = '\0';
        EXPECT_EQ(Split(line), nonEmpty({before})) << place;
        // These bytes sit next to the separators in value: '!' follows space, '+' and '-' flank
        // ','. 0x80 follows 0x7F, and 0xA0 and 0xAC are space and comma with the top bit set. None
        // may end the field, so the whole line stays one field.
        for (const char text : {'!', '+', '-', '\x21', '\x7F', '\x80', '\xA0', '\xAC'}) {
            line[place] = text;
            EXPECT_EQ(Split(line), Fields{line}) << place << " " << int{text};
        }
    }
}

// The split done by hand, one byte at a time.
Fields HandSplit(std::string_view line) {
    // find returns npos when there is no byte 0, and substr then keeps the whole line.
    line = line.substr(0, line.find('\0'));
    // Byte 0 is excluded from the blanks only for clarity, since it has already been cut off.
    const auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; };
    Fields fields;
    std::size_t at = 0;
    while (at < line.size() && blank(line[at]))
        ++at;
    while (at < line.size()) {
        std::string field;
        if (line[at] == '"') { // a quoted field; a lone quote leaves it open to the line's end
            for (++at; at < line.size(); ++at) {
                if (line[at] != '"')
                    field += line[at];
                else if (at + 1 < line.size() && line[at + 1] == '"')
                    field += line[++at];
                else {
                    // The closing quote is consumed and ends the field; any text straight after it
                    // starts the next field on the next pass, with no separator needed.
                    ++at;
                    break;
                }
            }
        } else {
            while (at < line.size() && !blank(line[at]) && line[at] != ',')
                field += line[at++];
        }
        // The field is pushed even when empty, as after a leading comma or for two quotes.
        fields.push_back(field);
        while (at < line.size() && blank(line[at]))
            ++at;
        // At most one comma is consumed, with the blanks after it. A second comma is left as the
        // start of an empty field, and a comma at the very end leaves at equal to the size, so no
        // field follows.
        if (at < line.size() && line[at] == ',')
            for (++at; at < line.size() && blank(line[at]);)
                ++at;
    }
    return fields;
}

// Lines of single-spaced fields within 64 bytes are split by a quicker way that gives up on
// anything else: every length about its 16-byte steps and the 64-byte edge, with a byte that
// makes it give up at every place, must split as by hand, whole and cut at four fields. Each
// line sits alone in a block of its own size, where a read past its end is caught.
TEST(SplitFields, SplitsUsualLinesAndTheirNearMissesAlike) {
    // The source line is 85 bytes, longer than the longest length tried (80), so each prefix is a
    // run of single-spaced fields. Lengths up to 80 cover every 16-byte step and both sides of 64.
    const std::string usual =
        "1700000000 123456 2345678 123493 2345731 7 88 999 1 22 333 4444 55555 666666 7777777";
    // One FieldList serves every call, so fields left over from an earlier, longer line would show
    // up as a mismatch.
    FieldList fields;
    for (std::size_t length = 1; length <= 80; ++length) {
        const auto block = std::make_unique<char[]>(length);
        // The view covers the block itself, so no terminating byte follows the line.
        const std::string_view line(block.get(), length);
        // place equal to length leaves the usual prefix unchanged.
        for (std::size_t place = 0; place <= length; ++place) {
            for (const char odd : {' ', ',', '"', '\t', '\0', '\x01', '\xA0'}) {
                // Recopied for each odd byte, which undoes the byte set on the previous pass.
                std::copy_n(usual.begin(), length, block.get());
                if (place < length)
                    block[place] = odd; // at `length`: the usual line itself
                SCOPED_TRACE(Printable(line));
                const Fields want = HandSplit(line);
                SplitFields(line, fields);
                EXPECT_EQ(fields.ToVector(), want);
                // The third argument caps the field count at 4; the wanted list is the first
                // min(4, n) hand-split fields, so a three-field line is still expected whole.
                SplitFields(line, fields, 4);
                EXPECT_EQ(fields.ToVector(),
                          Fields(want.begin(),
                                 want.begin() + std::min<std::ptrdiff_t>(4, std::ssize(want))));
            }
        }
    }
}

// Builds a line of every byte from 33 to 255 except comma and quote, which must come back as one
// field; quoted, with ", \t" added, the comma, blank and tab stay inside it.
TEST(SplitFields, PassesEveryNonBlankByteThrough) {
    std::string line;
    for (int byte = 33; byte < 256; ++byte)
        if (byte != ',' && byte != '"')
            line += static_cast<char>(byte);
    EXPECT_EQ(Split(line), Fields{line});
    EXPECT_EQ(Split("\"" + line + ", \t\""), Fields{line + ", \t"});
}

// The first line leaves six fields, one longer than a short-string buffer and one quoted, which
// each later, shorter line must fully replace.
TEST(SplitFields, ShorterLineLeavesNoStaleFields) {
    FieldList fields;
    SplitFields("a-long-first-field-beyond-small-strings 2 3 4 \"five, quoted\" 6", fields);
    ASSERT_EQ(fields.Size(), 6u);

    SplitFields(",x", fields);
    EXPECT_EQ(fields.ToVector(), (Fields{"", "x"}));
    SplitFields("\"a\"\"b\"", fields);
    EXPECT_EQ(fields.ToVector(), Fields{"a\"b"});
    SplitFields(" \t", fields);
    // A line of blanks only leaves an empty list.
    EXPECT_EQ(fields.Size(), 0u);
}

TEST(SplitFields, AllocatesNothingOnceTheListHasGrown) {
    const std::string longField(200, '7');
    const std::string first = longField + " 1 2 3 \"" + longField + "\" 5 6";
    const std::string second = "1700000000 " + longField + " \"a\"\"b\" 3,4,5";
    FieldList fields;
    // These two warm-up splits grow the list and each field's capacity to the largest these lines
    // need.
    SplitFields(first, fields);
    SplitFields(second, fields);

    const long before = g_allocations.load();
    for (int i = 0; i < 100; ++i) {
        SplitFields(first, fields);
        SplitFields(second, fields);
    }
    // ToVector and the EXPECTs run only after this difference is taken, so their allocations are
    // not counted.
    const long allocations = g_allocations.load() - before;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(fields.ToVector(), (Fields{"1700000000", longField, "a\"b", "3", "4", "5"}));
}

// Splitting and reading together, as a run reads a line.
TEST(SplitFields, GivesFieldsThatTheConversionsRead) {
    FieldList fields;
    SplitFields("100 12 34 56 78", fields);
    ASSERT_EQ(fields.Size(), 5u);
    EXPECT_EQ(ParseInt64(fields[0]), 100);
    EXPECT_EQ(ParseInt32(fields[1]), 12);
    EXPECT_EQ(ParseInt32(fields[2]), 34);

    SplitFields("100,,34,56", fields);
    ASSERT_EQ(fields.Size(), 4u);
    // An empty field from ",," reaches the reader as an empty text and is rejected, with '' in the
    // message.
    EXPECT_EQ(CatchInvalidNumber([&] { (void)ParseInt32(fields[1]); }).message,
              "'' is not a valid integer value");

    SplitFields("\"  42\" \"42  \"", fields);
    ASSERT_EQ(fields.Size(), 2u);
    // Leading spaces kept by the quotes are accepted by the readers, while trailing ones ("42  ")
    // are rejected.
    EXPECT_EQ(ParseInt32(fields[0]), 42);
    EXPECT_EQ(ParseInt64(fields[0]), 42);
    ExpectBothReject(fields[1]);

    // Nothing after a byte 0 reaches the message.
    SplitFields("1700000000,12x\0 34,56,78"sv, fields);
    ASSERT_EQ(fields.Size(), 2u);
    const Caught caught = CatchInvalidNumber([&] { (void)ParseInt32(fields[1]); });
    EXPECT_EQ(caught.message, "'12x' is not a valid integer value");
    EXPECT_EQ(caught.what, "'12x' is not a valid integer value");
}

// ---- Reading integers ----

struct Int32Case {
    std::string_view text;
    std::int32_t want;
};

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// clang-format off
constexpr Int32Case kInt32Valid[] = {
    {"0", 0}, {"-0", 0}, {"+0", 0}, {"00", 0}, {"$0", 0}, {"0x0", 0}, {"x0", 0},
    {"42", 42}, {"+42", 42}, {"-42", -42}, {"  42", 42}, {"   -7", -7}, {"1234567890", 1234567890},
    {"0009", 9}, {"-0009", -9},
    {"x1F", 31}, {"X1f", 31}, {"0x1F", 31}, {"0XaB", 171}, {"$10", 16}, {"  $10", 16},
    {"$01234567", 0x01234567}, {"$89abcdef", static_cast<std::int32_t>(0x89ABCDEFu)},
    {"0x7FFFFFFF", kInt32Max}, {"$80000000", kInt32Min}, {"$FFFFFFFF", -1},
};
// clang-format on

TEST(ParseInt32, ReadsDecimalAndHexadecimal) {
    // ParseInt32 takes an optional sign and leading spaces before a decimal number. A hex number
    // goes after $, 0x/0X or a bare x/X, and is read as a 32-bit pattern, so $FFFFFFFF is -1 and
    // $80000000 is the minimum.
    for (const auto& c : kInt32Valid) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInt32(c.text), c.want);
    }
}

struct Int64Case {
    std::string_view text;
    std::int64_t want;
};

// clang-format off
constexpr Int64Case kInt64Valid[] = {
    {"0", 0}, {"-0", 0}, {"+0", 0}, {"00", 0}, {"$0", 0}, {"0x0", 0}, {"-$0", 0},
    {"42", 42}, {"+42", 42}, {"-42", -42}, {"  42", 42}, {"  -42", -42},
    {"1700000000", 1700000000}, {"1234567890123456789", 1234567890123456789},
    {"$10", 16}, {"0x10", 16}, {"0X1f", 31}, {"  -0x10", -16},
    {"$0123456789abcdef", 0x0123456789ABCDEF}, {"$FEDCBA9876543210", static_cast<std::int64_t>(0xFEDCBA9876543210u)},
    {"$7FFFFFFFFFFFFFFF", kInt64Max}, {"-$7FFFFFFFFFFFFFFF", -kInt64Max},
    {"$8000000000000000", kInt64Min}, {"-$8000000000000000", kInt64Min},
    {"$FFFFFFFFFFFFFFFF", -1}, {"-$FFFFFFFFFFFFFFFF", 1},
};
// clang-format on

TEST(ParseInt64, ReadsDecimalAndHexadecimal) {
    // ParseInt64 also allows a sign before a hex prefix. It reads the 64-bit pattern and then
    // negates it with wraparound, so -$FFFFFFFFFFFFFFFF is 1 and -$8000000000000000 stays at the
    // minimum.
    for (const auto& c : kInt64Valid) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInt64(c.text), c.want);
    }
}

// Both sides of every limit; std::nullopt means the text is rejected.
struct Bound32Case {
    std::string text;
    std::optional<std::int32_t> want;
};

TEST(ParseInt32, KeepsToItsLimitsWhateverTheLeadingZeros) {
    // Twelve leading zeros push the text past any length check, so the limits must be judged on
    // the value and not on the digit count.
    const std::string zeros(12, '0');
    const Bound32Case cases[] = {
        {"2147483647", kInt32Max},
        {"2147483648", std::nullopt},
        {"-2147483648", kInt32Min},
        {"-2147483649", std::nullopt},
        {"+2147483647", kInt32Max},
        {"+2147483648", std::nullopt},
        {zeros + "2147483647", kInt32Max},
        {zeros + "2147483648", std::nullopt},
        {"-" + zeros + "2147483648", kInt32Min},
        {"-" + zeros + "2147483649", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"$FFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"$" + std::string(9, '0') + "FFFFFFFF", -1},
        {"0x" + zeros + "80000000", kInt32Min},
        {"$123456789", std::nullopt},
        {"x" + zeros + "1FFFFFFFF", std::nullopt},
    };
    // A rejected case must give the exact message for its whole text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.want)
            EXPECT_EQ(ParseInt32(c.text), *c.want);
        else
            EXPECT_EQ(CatchInvalidNumber([&] { (void)ParseInt32(c.text); }).message,
                      MessageFor(c.text));
    }
}

struct Bound64Case {
    std::string text;
    std::optional<std::int64_t> want;
};

// A hex text may carry any number of leading zeros, but more than 16 significant digits are
// rejected. Decimals from 2^63 up are rejected, 2^64 - 1 included.
TEST(ParseInt64, KeepsToItsLimitsWhateverTheLeadingZeros) {
    const std::string zeros(12, '0');
    const Bound64Case cases[] = {
        {"9223372036854775807", kInt64Max},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", kInt64Min},
        {"-9223372036854775809", std::nullopt},
        {"+9223372036854775807", kInt64Max},
        {"+9223372036854775808", std::nullopt},
        {zeros + "9223372036854775807", kInt64Max},
        {zeros + "9223372036854775808", std::nullopt},
        {"-" + zeros + "9223372036854775808", kInt64Min},
        {"-" + zeros + "9223372036854775809", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"92233720368547758070", std::nullopt},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"$10000000000000000", std::nullopt},
        {"-$10000000000000000", std::nullopt},
        {"$" + zeros + "FFFFFFFFFFFFFFFF", -1},
        {"-0x" + zeros + "FFFFFFFFFFFFFFFF", 1},
        {"$1" + zeros + "0000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.want)
            EXPECT_EQ(ParseInt64(c.text), *c.want);
        else
            EXPECT_EQ(CatchInvalidNumber([&] { (void)ParseInt64(c.text); }).message,
                      MessageFor(c.text));
    }
}

// Where the two forms part ways, and what a rate reads there: ParseInt32's value where it has
// one, else ParseInt64's only for a value beyond 32 bits that ParseInt32 could have had the form
// of. std::nullopt means the text is rejected.
struct DifferenceCase {
    std::string_view text;
    std::optional<std::int32_t> want32;
    std::optional<std::int64_t> want64;
    std::optional<std::int64_t> wantRate;
};

// clang-format off
const DifferenceCase kDifferences[] = {
    {"x1F",                  31,           std::nullopt, 31},
    {"X1F",                  31,           std::nullopt, 31},
    {"-$10",                 std::nullopt, -16,          std::nullopt},
    {"-0x10",                std::nullopt, -16,          std::nullopt},
    {"+$10",                 std::nullopt, 16,           std::nullopt},
    {"+0x10",                std::nullopt, 16,           std::nullopt},
    {"-$100000000",          std::nullopt, -4294967296,  std::nullopt},
    {"2147483648",           std::nullopt, 2147483648,   2147483648},
    {"-2147483649",          std::nullopt, -2147483649,  -2147483649},
    {"  +5000000000",        std::nullopt, 5000000000,   5000000000},
    {"9223372036854775807",  std::nullopt, kInt64Max,    kInt64Max},
    {"-9223372036854775808", std::nullopt, kInt64Min,    kInt64Min},
    {"9223372036854775808",  std::nullopt, std::nullopt, std::nullopt},
    {"$FFFFFFFF",            -1,           4294967295,   -1},
    {"$100000000",           std::nullopt, 4294967296,   4294967296},
    {"$123456789",           std::nullopt, 4886718345,   4886718345},
    {"x123456789",           std::nullopt, std::nullopt, std::nullopt},
    {"$FFFFFFFFFFFFFFFF",    std::nullopt, -1,           std::nullopt},
};
// clang-format on

TEST(ParseInt32AndParseInt64, DifferInPrefixesSignsAndWidth) {
    // Each text is checked against all three readers, each either giving its value or rejecting
    // with the exact message.
    for (const auto& c : kDifferences) {
        SCOPED_TRACE(c.text);
        if (c.want32)
            EXPECT_EQ(ParseInt32(c.text), *c.want32);
        else
            EXPECT_EQ(CatchInvalidNumber([&] { (void)ParseInt32(c.text); }).message,
                      MessageFor(c.text));
        if (c.want64)
            EXPECT_EQ(ParseInt64(c.text), *c.want64);
        else
            EXPECT_EQ(CatchInvalidNumber([&] { (void)ParseInt64(c.text); }).message,
                      MessageFor(c.text));
        // The rate rule, traced: $FFFFFFFF gives ParseInt32's -1, not 4294967295.
        // $FFFFFFFFFFFFFFFF is rejected, since ParseInt64's -1 is not beyond 32 bits. -$10 is
        // rejected, since ParseInt32 takes no sign before hex. x123456789 is rejected, since
        // ParseInt64 takes no bare x.
        if (c.wantRate)
            EXPECT_EQ(ParseRate(c.text), *c.wantRate);
        else
            EXPECT_EQ(CatchInvalidNumber([&] { (void)ParseRate(c.text); }).message,
                      MessageFor(c.text));
    }
}

// For every text ParseInt32 accepts, ParseRate must give the same value.
TEST(ParseRate, ReadsEveryThirtyTwoBitTextAsParseInt32Does) {
    for (const auto& c : kInt32Valid) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseRate(c.text), c.want);
    }
}

// Digits are read eight at a time where they can be: a byte just outside '0' to '9' at any place
// of a long run must still stop the reading, and every digit must count in its place.
TEST(ParseInt32AndParseInt64, ReadEveryPlaceOfALongDigitRun) {
    // Nineteen digits, the most a decimal can have below the 64-bit limit.
    const std::string digits = "1234567890123456789";
    EXPECT_EQ(ParseInt64(digits), 1234567890123456789);
    EXPECT_EQ(ParseInt64("-" + digits), -1234567890123456789);
    EXPECT_EQ(ParseInt64(" 98765432"), 98765432);
    EXPECT_EQ(ParseInt32("987654321"), 987654321);
    EXPECT_EQ(ParseInt32("00000000987654321"), 987654321);
    for (std::size_t place = 0; place < digits.size(); ++place) {
        // '/' and ':' lie just below and above the digits, 0xB0 and 0xB9 are '0' and '9' with the
        // top bit set, and byte 0 must reject rather than end the text.
        for (const char near : {'/', ':', '\0', '\xB0', '\xB9'}) {
            std::string text = digits;
            text[place] = near;
            SCOPED_TRACE(Printable(text));
            ExpectBothReject(text);
        }
        // The shifted run is 18 digits long and indexed at place - 1, so place 0 has no position
        // there.
        if (place == 0)
            continue;
        // Each place of 18 digits with each digit, against a plain reading.
        std::string shifted = digits.substr(1);
        for (char digit = '0'; digit <= '9'; ++digit) {
            shifted[place - 1] = digit;
            std::int64_t want = 0;
            // A naive accumulation; 18 digits stay below the 64-bit limit, so it cannot overflow.
            for (const char c : shifted)
                want = want * 10 + (c - '0');
            EXPECT_EQ(ParseInt64(shifted), want) << shifted;
        }
    }
}

// Short runs are read a word at a time from loads that overlap, so each length is its own case;
// each text sits alone in a block of its own size, where a read past its end is caught.
TEST(ParseInt32AndParseInt64, ReadShortDigitRunsOfEveryLength) {
    // Eighteen digits, so every prefix fits in 64 bits.
    const std::string digits = "918273645546372819";
    for (std::size_t length = 1; length <= digits.size(); ++length) {
        const auto block = std::make_unique<char[]>(length);
        const std::string_view text(block.get(), length);
        std::copy_n(digits.begin(), length, block.get());
        SCOPED_TRACE(std::string(text));
        std::int64_t want = 0;
        for (const char c : text)
            want = want * 10 + (c - '0');
        EXPECT_EQ(ParseInt64(text), want);
        // Up to nine digits always fit in 32 bits (999999999 is below 2147483647), and the
        // ten-digit prefix 9182736455 would not.
        if (length <= 9) {
            EXPECT_EQ(ParseInt32(text), want);
        }
        for (std::size_t place = 0; place < length; ++place) {
            // 'a' is a hex digit, yet it must still reject a decimal text.
            for (const char near : {'/', ':', '\0', '\xB0', 'a'}) {
                block[place] = near;
                SCOPED_TRACE(Printable(text));
                ExpectBothReject(text);
            }
            // Restores the digit, so each pass alters exactly one place.
            block[place] = digits[place];
        }
    }
}

// Shows that only spaces may lead (tab, newline and control bytes are rejected), that nothing may
// trail, and that a prefix or sign alone is not a number. A sign must come before the prefix,
// never after it. Doubled or mixed prefixes and non-ASCII digits are rejected too.
TEST(ParseInt32AndParseInt64, RejectWithTheWholeTextInTheMessage) {
    // clang-format off
    constexpr std::string_view kInvalid[] = {
        "", " ", "   ", "\t42", "\n42", "\r42", "\x01" "42", "42 ", "42\t", " 42 ",
        "12abc", "1.5", "1e9", "1 2", "0x", "0X", "$", "+", "-", "x", "X", "- 5", "+ 5", "--5",
        "+-5", "-+5", "$-10", "$+10", "$ 10", "0x 10", "-$", "-0x", "x-1", "$G", "0x1G", "$$1",
        "0xx1", "0$1", "00x10", "-x10", "+x10", "$1.0", "5-", "\x80", "42\xFF", "\xEF\xBC\x91",
    };
    // clang-format on
    for (std::string_view text : kInvalid) {
        SCOPED_TRACE(Printable(text));
        ExpectBothReject(text);
    }
}

TEST(ParseInt32AndParseInt64, MessageHoldsOddTextsUnchanged) {
    std::string highBytes;
    for (int byte = 128; byte < 256; ++byte)
        highBytes += static_cast<char>(byte);
    // Each text must be rejected with its whole text in Message(), even a megabyte of digits or
    // one with a byte 0 inside. The s suffix keeps the embedded byte 0 that a plain literal would
    // drop.
    const std::string texts[] = {
        "",
        std::string(1 << 20, '7'),       // a megabyte of digits: far beyond any limit
        std::string(100'000, 'a') + "1", // long and plainly not a number
        highBytes,
        "12" + highBytes,
        "12\0"s
        "34",
        "\0"s,
        "  -\0"s
        "5",
    };
    for (const auto& text : texts) {
        // Only the first 40 bytes are traced, so a failure does not print a megabyte.
        SCOPED_TRACE(Printable(text.substr(0, 40)));
        ExpectBothReject(text);
    }
}

// Every value in a wide sample comes back from its decimal and hexadecimal texts.
TEST(ParseInt32AndParseInt64, ReadBackWhatIsWritten) {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u; // 64-bit LCG
        return state;
    };
    // 40 bytes hold the longest output, "-9223372036854775808" with its terminator.
    char text[40];
    for (int i = 0; i < 200'000; ++i) {
        // Every width of value, small ones as often as large ones.
        const std::uint64_t bits = next() >> (next() >> 58);
        const auto v64 = static_cast<std::int64_t>(bits);
        // The low 32 bits, taken as a signed 32-bit value.
        const auto v32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));

        std::snprintf(text, sizeof text, "%d", v32);
        ASSERT_EQ(ParseInt32(text), v32) << text;
        // Written as the unsigned pattern, so a negative value gives eight hex digits, which
        // ParseInt32 must read back as the same negative value.
        std::snprintf(text, sizeof text, "$%X", static_cast<unsigned>(v32));
        ASSERT_EQ(ParseInt32(text), v32) << text;
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v64));
        ASSERT_EQ(ParseInt64(text), v64) << text;
        // The full 64-bit pattern in lowercase hex; when the top bit is set, ParseInt64 must give
        // back the negative value.
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(bits));
        // ASSERT stops at the first mismatch, so one bad reading does not flood 200,000 failures.
        ASSERT_EQ(ParseInt64(text), v64) << text;
    }
}

} // namespace
} // namespace rodozez
