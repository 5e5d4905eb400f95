// Column texts: every value kind, trailing blanks, node labels and id conversion.

#include "platform/core/exception.h"
#include "treeForm/treeBuilder.h"
#include "treeForm/unsignedId.h"
#include "treeForm/valueText.h"

#include <ctime>
#include <gtest/gtest.h>
#include <limits>

using platform::value;
namespace kinds = platform::valueKinds;

namespace {

// Takes milliseconds as well, so the cases can show that seconds and milliseconds are cut off, not
// rounded.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

struct valueCase {
    const char* name;
    value v;
    QString text;
};
// gtest calls PrintTo to show a failing parameter; printing only the name keeps QString and value
// out of the message.
void PrintTo(const valueCase& c, std::ostream* os) {
    *os << c.name;
}

class valueStrCases : public testing::TestWithParam<valueCase> {};

TEST_P(valueStrCases, givesTheKindsText) {
    EXPECT_EQ(treeFormCore::valueStr(GetParam().v).toStdString(), GetParam().text.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    kinds, valueStrCases,
    testing::Values(
        valueCase{"nullIsEmpty", value{kinds::none{}}, ""},
        valueCase{"timeCutToMinutes", value{kinds::localTimeValue{at(2024, 3, 7, 14, 5, 9, 0)}},
                  "2024-03-07 14:05"},
        valueCase{"secondsNeverCarry",
                  value{kinds::localTimeValue{at(2024, 12, 31, 23, 59, 59, 999)}},
                  "2024-12-31 23:59"},
        valueCase{"midnight", value{kinds::localTimeValue{at(1999, 1, 2, 0, 0, 0, 0)}},
                  "1999-01-02 00:00"},
        valueCase{"noMoment", value{kinds::localTimeValue{}}, ""},
        valueCase{"yearOne", value{kinds::localTimeValue{at(1, 1, 2, 3, 4, 5, 0)}},
                  "0001-01-02 03:04"},
        valueCase{"stringUnchanged", value{QString("  ¬ p ˅ q  ")}, "  ¬ p ˅ q  "},
        valueCase{"string8ByLocale", value{QByteArray("  caf\xc3\xa9 ")}, "  café "},
        valueCase{"integerNegative", value{std::int32_t{-42}}, "-42"},
        valueCase{"integerMin", value{std::numeric_limits<std::int32_t>::min()}, "-2147483648"},
        valueCase{"integer64", value{std::int64_t{-9000000000000}}, "-9000000000000"},
        valueCase{"realFourDigits", value{3.14159}, "3.142"},
        valueCase{"realShort", value{12.5}, "12.5"}, valueCase{"realWhole", value{100.0}, "100"},
        valueCase{"realLarge", value{1234567.0}, "1.235e+06"},
        valueCase{"realSmall", value{0.000012345}, "1.234e-05"},
        valueCase{"realNegative", value{-0.5}, "-0.5"}, valueCase{"char", value{QChar(u'¬')}, "¬"},
        valueCase{"binaryHidden", value{kinds::binary{QByteArray(300, 'x')}}, ""},
        valueCase{"booleanGeneric", value{true}, "boolean(true)"},
        valueCase{"unsignedGeneric", value{std::uint32_t{7}}, "unsigned(7)"},
        valueCase{"unsigned64Generic", value{std::uint64_t{7}}, "unsigned64(7)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(valueStr, everyKindAnswers) {
    // The kinds a column read never gives still have a text, and only none is empty.
    const value others[] = {value{kinds::binaryNonAtomic{QByteArray("ab")}},
                            value{kinds::object{"o"}},
                            value{kinds::gmtTimeValue{at(2024, 1, 1, 0, 0, 0, 0)}},
                            value{kinds::pointer{}}, value{kinds::handle{3}}};
    // Only the "kindName(" prefix is checked, so what each kind shows inside the parentheses is
    // left free.
    for (const value& v : others) {
        const QString text = treeFormCore::valueStr(v);
        EXPECT_TRUE(text.startsWith(platform::kindName(v.which()) + u'(')) << text.toStdString();
    }
}

// The database's date and clock time stand as they are, also in the hour that the local
// zone skips when its clocks go forward (POSIX rule: no zone files needed).
TEST(valueStr, timeInTheHourTheLocalZoneSkips) {
    // Saves both whether TZ was set and its text, since an unset TZ and an empty one differ; the
    // zone is restored before the checks run.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // tzset makes the C library reread TZ; without it, local-time conversions in this process
    // could keep the old zone.
    tzset();
    // 02:30:59.999 on the day clocks go forward, and 02:30 on the day they go back, must both keep
    // their wall-clock text and not shift by an hour.
    const QString skipped =
        treeFormCore::valueStr(value{kinds::localTimeValue{at(2026, 3, 29, 2, 30, 59, 999)}});
    const QString repeated =
        treeFormCore::valueStr(value{kinds::localTimeValue{at(2026, 10, 25, 2, 30, 0, 0)}});
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    tzset();
    EXPECT_EQ(skipped.toStdString(), "2026-03-29 02:30");
    EXPECT_EQ(repeated.toStdString(), "2026-10-25 02:30");
}

struct blanksCase {
    QString in;
    QString out;
};
class uprobeloCases : public testing::TestWithParam<blanksCase> {};

TEST_P(uprobeloCases, dropsOnlyTrailingSpaces) {
    EXPECT_EQ(treeFormCore::uprobelo(GetParam().in), GetParam().out);
}

// Only U+0020 counts as a trailing blank: tabs, newline, carriage return and no-break space stay,
// and "ab\t  " loses just the two spaces after the tab.
INSTANTIATE_TEST_SUITE_P(texts, uprobeloCases,
                         testing::Values(blanksCase{"", ""}, blanksCase{"   ", ""},
                                         blanksCase{"ab  ", "ab"}, blanksCase{"  ab", "  ab"},
                                         blanksCase{"a b ", "a b"}, blanksCase{"ab\t", "ab\t"},
                                         blanksCase{"ab\n", "ab\n"}, blanksCase{"ab \r", "ab \r"},
                                         blanksCase{"ab\u00A0", "ab\u00A0"},
                                         blanksCase{"ab\t  ", "ab\t"}));

struct labelCase {
    const char* id;
    const char* kind;
    const char* label;
    bool bold;
};
class transNameCases : public testing::TestWithParam<labelCase> {};

TEST_P(transNameCases, labelAndBoldness) {
    const auto& c = GetParam();
    const treeFormCore::nodeLabel l =
        treeFormCore::transName(QString::fromUtf8(c.id), QString::fromUtf8(c.kind));
    EXPECT_EQ(l.text, QString::fromUtf8(c.label));
    EXPECT_EQ(l.bold, c.bold);
}

// Only the exact kind "\seq" gives "├ " plus the id with its zeros removed, in bold (105 gives "├
// 15", 0 gives "├ "); "\neg", "\lor" and "\land" become their symbols in bold; any other text,
// even with other case or surrounding blanks, stays as it is and not bold.
INSTANTIATE_TEST_SUITE_P(
    kinds, transNameCases,
    testing::Values(labelCase{"105", "\\seq", "├ 15", true}, labelCase{"10", "\\seq", "├ 1", true},
                    labelCase{"7", "\\seq", "├ 7", true}, labelCase{"0", "\\seq", "├ ", true},
                    labelCase{"7", "\\neg", "¬", true}, labelCase{"7", "\\lor", "˅", true},
                    labelCase{"7", "\\land", "˄", true}, labelCase{"7", "\\Seq", "\\Seq", false},
                    labelCase{"7", "seq", "seq", false}, labelCase{"7", " \\neg", " \\neg", false},
                    labelCase{"7", "\\neg ", "\\neg ", false}, labelCase{"7", "", "", false},
                    labelCase{"7", "p(x), q", "p(x), q", false}));

// An empty number means the text must be rejected.
struct idCase {
    const char* text;
    std::optional<std::uint32_t> number;
};
class idCases : public testing::TestWithParam<idCase> {};

TEST_P(idCases, plainDecimalDigitsOnly) {
    const auto& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    // Both functions must agree: the optional result equals what toUnsigned32 returns, and for
    // rejected text toUnsigned32 throws platform::exception carrying the text under key "text".
    EXPECT_EQ(treeFormCore::parseUnsigned32(text), c.number);
    if (c.number) {
        EXPECT_EQ(treeFormCore::toUnsigned32(text), *c.number);
    } else {
        try {
            treeFormCore::toUnsigned32(text);
            // ADD_FAILURE records the failure without leaving the test, so it marks only the case
            // where toUnsigned32 returned normally.
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const platform::exception& e) {
            EXPECT_EQ(e.value("text"), text);
        }
    }
}

// Only ASCII decimal digits pass, with leading zeros allowed (0004294967295 gives 4294967295), up
// to 4294967295; one more, signs, blanks, hex, a decimal point, other scripts' digits and empty
// text all fail.
INSTANTIATE_TEST_SUITE_P(texts, idCases,
                         testing::Values(idCase{"0", 0}, idCase{"5", 5}, idCase{"007", 7},
                                         idCase{"4294967295", 4294967295u},
                                         idCase{"0004294967295", 4294967295u},
                                         idCase{"4294967296", std::nullopt},
                                         idCase{"99999999999999999999", std::nullopt},
                                         idCase{"", std::nullopt}, idCase{"-1", std::nullopt},
                                         idCase{"+1", std::nullopt}, idCase{" 1", std::nullopt},
                                         idCase{"1 ", std::nullopt}, idCase{"12a", std::nullopt},
                                         idCase{"0x10", std::nullopt}, idCase{"١٢", std::nullopt},
                                         idCase{"1.0", std::nullopt}));

} // namespace
