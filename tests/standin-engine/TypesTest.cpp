// Result column types: from declared types, from first values, and values shaped to them.

#include "EngineTestSupport.h"

namespace standin::test {
namespace {

// A declared column type, the literal stored in it, and the column description and text() expected
// back; length, precision and scale are 0 where the type has none.
struct DeclaredCase {
    const char* declared;
    const char* stored; // SQL literal put in the column
    SqlType type;
    int length, precision, scale;
    const char* expected; // text() of the value handed over
};

void PrintTo(const DeclaredCase& c, std::ostream* os) {
    *os << c.declared << " <- " << c.stored;
}

class DeclaredTypeTest : public EngineTest, public ::testing::WithParamInterface<DeclaredCase> {};

// Each case builds its own table with the value and a NULL row; the NULL row checks that no type
// turns NULL into a zero or an empty value.
TEST_P(DeclaredTypeTest, ColumnTypeAndValueFollowTheDeclaration) {
    const auto& c = GetParam();
    createDb(std::string("CREATE TABLE T (V ") + c.declared + ");\nINSERT INTO T VALUES (" +
             c.stored + ");\nINSERT INTO T VALUES (NULL);");
    auto sink = run("SELECT V FROM T");
    // front() is evaluated only when the assertion fails, that is only when messages is non-empty.
    ASSERT_TRUE(sink.messages.empty()) << sink.messages.front().text;
    ASSERT_EQ(sink.results.size(), 1u);
    const auto& column = sink.results[0].columns.at(0);
    EXPECT_EQ(column.name, "V");
    EXPECT_EQ(column.type, c.type);
    EXPECT_EQ(column.length, c.length);
    EXPECT_EQ(column.precision, c.precision);
    EXPECT_EQ(column.scale, c.scale);
    ASSERT_EQ(sink.results[0].rows.size(), 2u);
    EXPECT_EQ(text(sink.results[0].rows[0][0]), c.expected);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sink.results[0].rows[1][0]))
        << "NULL must stay NULL in " << c.declared;
}

INSTANTIATE_TEST_SUITE_P(
    EveryType, DeclaredTypeTest,
    ::testing::Values(
        DeclaredCase{"INT", "42", SqlType::Int, 0, 0, 0, "42"},
        DeclaredCase{"integer", "'-7'", SqlType::Int, 0, 0, 0, "-7"},
        DeclaredCase{"SMALLINT", "-32768", SqlType::SmallInt, 0, 0, 0, "-32768"},
        DeclaredCase{"TINYINT", "255", SqlType::TinyInt, 0, 0, 0, "255"},
        DeclaredCase{"BIT", "5", SqlType::Bit, 0, 0, 0, "1"},
        DeclaredCase{"BIGINT", "9007199254740993", SqlType::BigInt, 0, 0, 0, "9007199254740993"},
        DeclaredCase{"DECIMAL(10,2)", "12.5", SqlType::Decimal, 0, 10, 2, "12.50"},
        DeclaredCase{"NUMERIC(10, 3)", "'3.14159'", SqlType::Decimal, 0, 10, 3, "3.142"},
        DeclaredCase{"DECIMAL(4,2)", "'-0.005'", SqlType::Decimal, 0, 4, 2, "-0.01"},
        DeclaredCase{"DECIMAL(38,0)", "'123456789012345678'", SqlType::Decimal, 0, 38, 0,
                     "123456789012345678"},
        DeclaredCase{"NUMERIC", "7", SqlType::Decimal, 0, 18, 0, "7"},
        DeclaredCase{"FLOAT", "1.5", SqlType::Float, 0, 0, 0, "1.5"},
        DeclaredCase{"REAL", "0.25", SqlType::Real, 0, 0, 0, "0.25"},
        DeclaredCase{"CHAR(5)", "'ab'", SqlType::Char, 5, 0, 0, "ab   "},
        DeclaredCase{"VARCHAR(10)", "'café'", SqlType::VarChar, 10, 0, 0, "café"},
        DeclaredCase{"VARCHAR(MAX)", "'long'", SqlType::VarChar, 0, 0, 0, "long"},
        DeclaredCase{"NCHAR(3)", "'x'", SqlType::NChar, 3, 0, 0, "x  "},
        DeclaredCase{"NVARCHAR(20)", "'Ünïcode ├ ¬'", SqlType::NVarChar, 20, 0, 0, "Ünïcode ├ ¬"},
        DeclaredCase{"nvarchar(max)", "'m'", SqlType::NVarChar, 0, 0, 0, "m"},
        DeclaredCase{"BINARY(4)", "x'0102'", SqlType::Binary, 4, 0, 0, "0x01020000"},
        DeclaredCase{"VARBINARY(8)", "x'FF00'", SqlType::VarBinary, 8, 0, 0, "0xFF00"},
        DeclaredCase{"DATETIME", "'2024-01-02 13:45:09.123'", SqlType::DateTime, 0, 0, 0,
                     "2024-01-02 13:45:09.123"},
        DeclaredCase{"DATETIME", "'2024-01-02T13:45'", SqlType::DateTime, 0, 0, 0,
                     "2024-01-02 13:45:00.000"},
        DeclaredCase{"DATE", "'2024-02-29'", SqlType::Date, 0, 0, 0, "2024-02-29"},
        DeclaredCase{"TIME", "'13:45:09.5'", SqlType::Time, 0, 0, 0, "13:45:09.5000000"}));

TEST_F(EngineTest, UndeclaredColumnsTakeTheirTypeFromTheFirstValue) {
    createDb("");
    // Columns with no declared type take it from the first row: integer gives BIGINT, real FLOAT,
    // text a bounded NVARCHAR, blob VARBINARY, NULL NVARCHAR. In the second row 'later text' can't
    // become a BIGINT, so after the result set the batch ends with error 245.
    auto sink = run("SELECT 1 AS I, 2.5 AS F, 'x' AS S, x'01' AS B, NULL AS N "
                    "UNION ALL SELECT 'later text', 'y', 3, NULL, 4");
    ASSERT_EQ(sink.results.size(), 1u) << (sink.messages.empty() ? "" : sink.messages[0].text);
    const auto& cols = sink.results[0].columns;
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[0].type, SqlType::BigInt);
    EXPECT_EQ(cols[1].type, SqlType::Float);
    EXPECT_EQ(cols[2].type, SqlType::NVarChar);
    EXPECT_EQ(cols[3].type, SqlType::VarBinary);
    EXPECT_EQ(cols[4].type, SqlType::NVarChar);
    EXPECT_GT(cols[2].length, 0) << "a short first text gives a bounded NVARCHAR";
    // Later values are brought to the column's type, or fail with SQL Server's error.
    EXPECT_EQ(sink.onlyError().number, 245) << "'later text' is no BIGINT";
}

TEST_F(EngineTest, LaterValuesAreConvertedToTheFirstValuesType) {
    createDb("");
    // Same rule when conversion succeeds: 7 becomes the text "7" in column S, held as std::string,
    // and '2.25' becomes the double 2.25 in column F.
    auto sink = run("SELECT 'a' AS S, 1.5 AS F UNION ALL SELECT 7, '2.25'");
    ASSERT_TRUE(sink.messages.empty());
    ASSERT_EQ(sink.results[0].rows.size(), 2u);
    EXPECT_EQ(text(sink.results[0].rows[1][0]), "7");
    EXPECT_TRUE(std::holds_alternative<std::string>(sink.results[0].rows[1][0]));
    EXPECT_EQ(std::get<double>(sink.results[0].rows[1][1]), 2.25);
}

TEST_F(EngineTest, LongFirstTextMakesNVarCharMax) {
    createDb("");
    // A first text of 5000 characters is reported as NVARCHAR with length 0, the same form the MAX
    // declarations above give, while a short first text gives a bounded length.
    auto sink = run("SELECT printf('%.5000c', 'x') AS LONGTEXT");
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(sink.results[0].columns[0].type, SqlType::NVarChar);
    EXPECT_EQ(sink.results[0].columns[0].length, 0);
    EXPECT_EQ(std::get<std::string>(sink.results[0].rows[0][0]).size(), 5000u);
}

TEST_F(EngineTest, EmptyResultStillReportsColumns) {
    createDb("CREATE TABLE T (A INT, B NVARCHAR(5));");
    // With no rows, A and B still take their types from the declarations, the expression column C
    // is still listed, and the count is 0.
    auto sink = run("SELECT A, B, 1 + 1 AS C FROM T");
    ASSERT_EQ(sink.results.size(), 1u);
    ASSERT_EQ(sink.results[0].columns.size(), 3u);
    EXPECT_EQ(sink.results[0].columns[0].type, SqlType::Int);
    EXPECT_EQ(sink.results[0].columns[1].type, SqlType::NVarChar);
    EXPECT_TRUE(sink.results[0].rows.empty());
    EXPECT_EQ(sink.results[0].count, 0);
}

// A declared type, a stored literal that can't be represented in it, and the error number expected
// when the value is read.
struct BadValueCase {
    const char* declared;
    const char* stored;
    int error;
};

class BadValueTest : public EngineTest, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(BadValueTest, ValueThatDoesNotFitGivesSqlServersError) {
    const auto& c = GetParam();
    // The bad value is stored while the database is built; the error comes only on the SELECT,
    // after its column header is sent with no rows, and the SELECT 2 after it never runs.
    createDb(std::string("CREATE TABLE T (V ") + c.declared + ");\nINSERT INTO T VALUES (" +
             c.stored + ");");
    auto sink = run("SELECT V FROM T; SELECT 2");
    EXPECT_EQ(sink.onlyError().number, c.error);
    EXPECT_EQ(sink.onlyError().severity, 16);
    EXPECT_EQ(sink.results.size(), 1u) << "the batch stops at the error";
    EXPECT_TRUE(sink.results[0].rows.empty());
    EXPECT_TRUE(sink.statementErrors.back());
}

// Cases: text into numbers (245, 8114); integers out of range, 3000000000 above INT's 2147483647,
// 256 above TINYINT's 255, -40000 below SMALLINT's -32768 (220); too many digits for DECIMAL(4,2)
// (8115); values longer than their length (8152); and impossible dates and times, including 30
// February and a time alone in DATETIME (241).
INSTANTIATE_TEST_SUITE_P(
    Conversions, BadValueTest,
    ::testing::Values(
        BadValueCase{"INT", "'abc'", 245}, BadValueCase{"INT", "3000000000", 220},
        BadValueCase{"TINYINT", "256", 220}, BadValueCase{"SMALLINT", "-40000", 220},
        BadValueCase{"DECIMAL(4,2)", "123.4", 8115}, BadValueCase{"DECIMAL(4,2)", "'1,5'", 8114},
        BadValueCase{"FLOAT", "'x'", 8114}, BadValueCase{"NVARCHAR(3)", "'abcd'", 8152},
        BadValueCase{"CHAR(2)", "'abc'", 8152}, BadValueCase{"VARBINARY(1)", "x'0102'", 8152},
        BadValueCase{"DATETIME", "'2024-02-30'", 241}, BadValueCase{"DATETIME", "'13:00'", 241},
        BadValueCase{"DATE", "42", 241}, BadValueCase{"TIME", "'25:00'", 241}));

TEST_F(EngineTest, InvalidUtf8IsReplacedNotPassedOn) {
    // The CAST stores 'A', a 0xFF byte that is invalid in UTF-8, and 'B'; the bad byte must come
    // back as the three-byte replacement character between them.
    createDb("CREATE TABLE T (V NVARCHAR(10));\nINSERT INTO T VALUES (CAST(x'41FF42' AS TEXT));");
    auto sink = run("SELECT V FROM T");
    ASSERT_EQ(sink.results.size(), 1u);
    // The literal is split after \xBD because a hex escape continues through hex digits, so \xBDB
    // would be read as a single escape and the B lost.
    EXPECT_EQ(text(sink.results[0].rows[0][0]), "A\xEF\xBF\xBD"
                                                "B");
}

} // namespace
} // namespace standin::test
