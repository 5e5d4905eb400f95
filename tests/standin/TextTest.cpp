// Text, date and number conversions between the engine and the wire.

#include <gtest/gtest.h>

#include <array>

#include "DateTimeText.h"
#include "StatementProcedures.h"
#include "Text.h"
#include "ValueConvert.h"

using namespace standin;
using namespace standin::tds;

namespace {

// Checks the conversions between the engine and the wire: UTF-8 to UTF-16LE and back, code page
// 1252 both ways, the date and time text the engine produces, day counts, decimal text, and
// parameter names taken from a declaration string. Ill-formed text must yield U+FFFD replacement
// characters rather than fail.
TEST(Text, Utf16RoundTripsEveryPlane) {
    // The last sample is built with an explicit length of 10, so the NUL stays inside the string
    // instead of ending it.
    const std::string samples[] = {"",
                                   "plain",
                                   "\xC3\xA9t\xC3\xA9",
                                   "\xE2\x82\xAC 5",
                                   "\xF0\x9F\x98\x80 smile",
                                   std::string("nul\0inside", 10)};
    for (const auto& s : samples)
        EXPECT_EQ(utf16leToUtf8(toUtf16le(s)), s);
}

TEST(Text, IllFormedInputBecomesReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    // a lone surrogate from the client
    EXPECT_EQ(utf16leToUtf8(Bytes{0x00, 0xD8, 'a', 0}), replacement + "a");
    // truncated, overlong and stray bytes from the engine
    EXPECT_EQ(utf16leToUtf8(toUtf16le("a\xC3")), "a" + replacement);
    // An overlong two-byte form yields one replacement per byte.
    EXPECT_EQ(utf16leToUtf8(toUtf16le("\xC0\xAF")), replacement + replacement);
    // An encoded surrogate yields a single replacement and the following character survives.
    EXPECT_EQ(utf16leToUtf8(toUtf16le("\xED\xA0\x80x")), replacement + "x");
    // Only the first replacement is pinned; how many follow for the five-byte form is left open.
    EXPECT_EQ(utf16leToUtf8(toUtf16le("\xF8\x88\x80\x80\x80")).substr(0, 3), replacement);
}

TEST(Text, CodePage1252BothWays) {
    Bytes out;
    appendCp1252(out, "A\xC3\xA9\xE2\x82\xAC\xC5\x93\xE4\xB8\x80"); // A é € œ 一
    // A character with no code page 1252 byte becomes '?', as the last input character does.
    EXPECT_EQ(out, (Bytes{'A', 0xE9, 0x80, 0x9C, '?'}));
    EXPECT_EQ(cp1252ToUtf8(Bytes{'A', 0xE9, 0x80, 0x9C}), "A\xC3\xA9\xE2\x82\xAC\xC5\x93");
    EXPECT_EQ(cp1252ToUtf8(Bytes{0x81}), "\xEF\xBF\xBD"); // no character there
}

TEST(DateTimeText, AcceptsTheEnginesFormsOnly) {
    struct Case {
        const char* text;
        bool valid;
        int year = 0, month = 0, day = 0;
        std::int64_t nanos = 0;
    } cases[] = {
        {"2024-01-02", true, 2024, 1, 2, 0},
        {"2024-01-02 13:45:09.123", true, 2024, 1, 2, 49509123000000},
        {"2024-02-29T00:00:01", true, 2024, 2, 29, 1000000000},
        {"13:45", true, 1900, 1, 1, 49500000000000},
        {"23:59:59.9999999", true, 1900, 1, 1, 86399999999900},
        {"2023-02-29", false},
        {"2024-13-01", false},
        {"2024-1-2", false},
        {"24:00:00", false},
        {"2024-01-02 12", false},
        {"2024-01-02x", false},
        {"", false},
        {"yesterday", false},
    };
    // Time-only text takes the date fields listed in its case. nanosOfDay counts from midnight:
    // 13:45 is 49500 s, or 49500000000000 ns. Seven fraction digits give 100 ns steps, so
    // 23:59:59.9999999 is 86399999999900.
    for (const auto& c : cases) {
        auto t = parseDateTime(c.text);
        ASSERT_EQ(t.has_value(), c.valid) << c.text;
        if (!t)
            continue;
        EXPECT_EQ(t->year, c.year) << c.text;
        EXPECT_EQ(t->month, c.month) << c.text;
        EXPECT_EQ(t->day, c.day) << c.text;
        EXPECT_EQ(t->nanosOfDay, c.nanos) << c.text;
    }
}

TEST(DateTimeText, DayCountsRoundTrip) {
    const struct {
        std::int64_t days; // since 1970-01-01
        int year, month, day;
    } cases[] = {{-719162, 1, 1, 1},
                 {-25567, 1900, 1, 1},
                 {0, 1970, 1, 1},
                 {19724, 2024, 1, 2},
                 {2932896, 9999, 12, 31}};
    for (const auto& c : cases) {
        int y, m, d;
        civilFromDays(c.days, y, m, d);
        EXPECT_EQ((std::array{y, m, d}), (std::array{c.year, c.month, c.day})) << c.days;
        EXPECT_EQ(daysFromCivil(c.year, c.month, c.day), c.days);
    }
    // Rendering that day and time back with three fraction digits must give the same text the
    // parse test accepts.
    EXPECT_EQ(formatDateTime(true, daysFromCivil(2024, 1, 2), true, 49509123000000, 3),
              "2024-01-02 13:45:09.123");
}

TEST(Decimal, TextFormOfWireDecimals) {
    std::uint8_t m150[] = {0x96, 0, 0, 0};
    // The magnitude bytes are little-endian, 0x96 being 150, and the scale places the point: scale
    // 2 gives 1.50, scale 4 pads to 0.0150, and scale 0 leaves 150.
    EXPECT_EQ(decimalText(true, m150, 4, 2), "-1.50");
    EXPECT_EQ(decimalText(false, m150, 4, 4), "0.0150");
    EXPECT_EQ(decimalText(false, m150, 4, 0), "150");
    std::uint8_t zero[] = {0};
    EXPECT_EQ(decimalText(true, zero, 1, 1), "0.0"); // no negative zero
    // -0.004 rounded to scale 2 is zero, so the sign is dropped as well.
    auto wire = toDecimal(std::string("-0.004"), 5, 2);
    ASSERT_TRUE(wire);
    EXPECT_FALSE(wire->negative);
}

TEST(StatementParameters, NamesComeFromTheDeclaration) {
    // The comma inside decimal(10, 2) does not split a name, and the type text and OUTPUT are left
    // out.
    EXPECT_EQ(declaredParameterNames("@P1 int,@P2 decimal(10, 2) OUTPUT, @name nvarchar(max)"),
              (std::vector<std::string>{"@P1", "@P2", "@name"}));
    EXPECT_TRUE(declaredParameterNames("").empty());
}

} // namespace
