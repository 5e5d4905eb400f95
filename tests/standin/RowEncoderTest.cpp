// The wire form of result columns and values, checked byte for byte against the protocol.

#include <gtest/gtest.h>

#include "RowEncoder.h"
#include "TokenWriter.h"
#include "WireTestSupport.h"

using namespace standin;
using namespace standin::tds;
using standin::tds::test::caseName;

namespace {

// Encodes single values and column descriptions with RowEncoder and compares the bytes with
// expected ones written out by hand. Each value case builds an encoder for one column, writes one
// row, skips the leading ROW token byte and compares the rest. It then checks unsentValues, which
// is 1 when the value could not go out as given (out of range, unparsable, cut short) and 0
// otherwise. The metadata tests check the COLMETADATA token for several columns and how declared
// lengths map to a wire type and maximum byte size.
struct ValueCase {
    const char* what;
    Column column;
    Value value;
    Bytes expected; // the value's bytes in the ROW token
    bool sentAsIs = true;
};

// Widens ASCII characters to UTF-16LE by appending a zero high byte after each one, for building
// expected text bytes.
Bytes utf16(std::initializer_list<char> ascii) {
    Bytes out;
    for (char c : ascii) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// Appends b to a copy of a, for assembling expected bytes from parts.
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every test column is named c; length, precision and scale default to 0, and in these cases a
// text or binary length of 0 gives the unlimited (max) form.
Column col(SqlType type, int length = 0, int precision = 0, int scale = 0) {
    return Column{"c", type, length, precision, scale};
}

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.what;
}

class ValueEncoding : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueEncoding, MatchesTheProtocol) {
    const ValueCase& c = GetParam();
    RowEncoder encoder({c.column});
    Bytes out;
    encoder.putRow(out, {c.value});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], token::row);
    EXPECT_EQ(Bytes(out.begin() + 1, out.end()), c.expected);
    // A value that had to be nulled or cut counts as unsent; the cases mark those with false.
    EXPECT_EQ(encoder.unsentValues(), c.sentAsIs ? 0u : 1u);
}

// Chunked (max) values, as the cases show, start with an eight-byte total length, followed by
// chunks each led by a four-byte length, and end with a zero-length chunk. For example, 'hi' gives
// a total of 4, one chunk of 4, then 0. An empty value is a total of 0 plus the terminator, and a
// null is this eight-byte all-0xFF total alone.
const Bytes plpNull(8, 0xFF);

// Fixed-size numbers and dates go out as a length byte and the value in little-endian order, and a
// null as length 0; out-of-range or unparsable input becomes that null and counts as unsent.
// Decimals carry a sign byte (1 positive, 0 negative) and the unscaled magnitude: 12.5 at scale 2
// is 1250, bytes E2 04; 0.25 at scale 1 rounds half up to 3; 100 does not fit precision 3 scale 1,
// whose largest value is 99.9. Text goes out as a two-byte byte count, then UTF-16LE or code page
// 1252.
INSTANTIATE_TEST_SUITE_P(
    Types, ValueEncoding,
    ::testing::Values(
        ValueCase{"int", col(SqlType::Int), std::int64_t{1}, {4, 1, 0, 0, 0}},
        ValueCase{"int null", col(SqlType::Int), Value{}, {0}},
        ValueCase{
            "int from text", col(SqlType::Int), std::string("-2"), {4, 0xFE, 0xFF, 0xFF, 0xFF}},
        ValueCase{"tinyint", col(SqlType::TinyInt), std::int64_t{255}, {1, 0xFF}},
        ValueCase{"tinyint out of range", col(SqlType::TinyInt), std::int64_t{300}, {0}, false},
        ValueCase{"smallint", col(SqlType::SmallInt), std::int64_t{-2}, {2, 0xFE, 0xFF}},
        ValueCase{
            "bigint", col(SqlType::BigInt), std::int64_t{1} << 40, {8, 0, 0, 0, 0, 0, 1, 0, 0}},
        ValueCase{"bit", col(SqlType::Bit), std::int64_t{7}, {1, 1}},
        ValueCase{"float", col(SqlType::Float), 1.5, {8, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        ValueCase{"real", col(SqlType::Real), 1.5, {4, 0, 0, 0xC0, 0x3F}},
        ValueCase{"not a number", col(SqlType::Float), std::string("abc"), {0}, false},
        ValueCase{"decimal from text",
                  col(SqlType::Decimal, 0, 10, 2),
                  std::string("12.5"),
                  {9, 1, 0xE2, 0x04, 0, 0, 0, 0, 0, 0}},
        ValueCase{"negative decimal", col(SqlType::Decimal, 0, 5, 2), -1.5, {5, 0, 0x96, 0, 0, 0}},
        ValueCase{"decimal rounds half up",
                  col(SqlType::Decimal, 0, 5, 1),
                  std::string("0.25"),
                  {5, 1, 3, 0, 0, 0}},
        ValueCase{
            "decimal too large", col(SqlType::Decimal, 0, 3, 1), std::int64_t{100}, {0}, false},
        ValueCase{"decimal(38)",
                  col(SqlType::Decimal, 0, 38, 0),
                  std::string("18446744073709551616"), // 2^64
                  {17, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        ValueCase{"nvarchar",
                  col(SqlType::NVarChar, 10),
                  std::string("h\xC3\xA9"),
                  {4, 0, 'h', 0, 0xE9, 0}},
        ValueCase{"nvarchar beyond the BMP",
                  col(SqlType::NVarChar, 10),
                  std::string("\xF0\x9F\x98\x80"),
                  {4, 0, 0x3D, 0xD8, 0x00, 0xDE}},
        ValueCase{"nvarchar null", col(SqlType::NVarChar, 10), Value{}, {0xFF, 0xFF}},
        ValueCase{"nvarchar cut to its length", col(SqlType::NVarChar, 2), std::string("abc"),
                  cat({4, 0}, utf16({'a', 'b'})), false},
        ValueCase{"nvarchar(max)", col(SqlType::NVarChar, 0), std::string("hi"),
                  cat(cat({4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}, utf16({'h', 'i'})), {0, 0, 0, 0})},
        ValueCase{"empty nvarchar(max)",
                  col(SqlType::NVarChar, 0),
                  std::string(),
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        ValueCase{"nvarchar(max) null", col(SqlType::NVarChar, 0), Value{}, plpNull},
        ValueCase{"nvarchar of a number", col(SqlType::NVarChar, 10), std::int64_t{42},
                  cat({4, 0}, utf16({'4', '2'}))},
        ValueCase{"varchar in code page 1252",
                  col(SqlType::VarChar, 10),
                  std::string("\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80"),
                  {3, 0, 0xE9, 0x80, '?'}},
        ValueCase{
            "char padded", col(SqlType::Char, 4), std::string("ab"), {4, 0, 'a', 'b', ' ', ' '}},
        ValueCase{"nchar padded", col(SqlType::NChar, 3), std::string("a"),
                  cat({6, 0}, utf16({'a', ' ', ' '}))},
        ValueCase{"varbinary", col(SqlType::VarBinary, 4), Blob{{1, 2}}, {2, 0, 1, 2}},
        ValueCase{"binary padded", col(SqlType::Binary, 3), Blob{{1}}, {3, 0, 1, 0, 0}},
        ValueCase{"varbinary(max)",
                  col(SqlType::VarBinary, 0),
                  Blob{{9}},
                  {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0}},
        ValueCase{"datetime",
                  col(SqlType::DateTime),
                  std::string("2024-01-02 13:45:09.123"),
                  {8, 0xEB, 0xB0, 0, 0, 0x81, 0xA2, 0xE2, 0}},
        ValueCase{"datetime's first day",
                  col(SqlType::DateTime),
                  std::string("1900-01-01"),
                  {8, 0, 0, 0, 0, 0, 0, 0, 0}},
        ValueCase{"datetime before 1900",
                  col(SqlType::DateTime),
                  std::string("1899-12-31 00:00"),
                  {8, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        ValueCase{"datetime rounding to the next day",
                  col(SqlType::DateTime),
                  std::string("1900-01-01 23:59:59.999"),
                  {8, 1, 0, 0, 0, 0, 0, 0, 0}},
        ValueCase{
            "datetime not a date", col(SqlType::DateTime), std::string("2024-02-30"), {0}, false},
        ValueCase{"date", col(SqlType::Date), std::string("2024-01-02"), {3, 0x46, 0x46, 0x0B}},
        ValueCase{"date's first day", col(SqlType::Date), std::string("0001-01-01"), {3, 0, 0, 0}},
        ValueCase{"time",
                  col(SqlType::Time),
                  std::string("13:45:09.1234567"),
                  {5, 0x07, 0xB7, 0xBC, 0x45, 0x73}}),
    [](const auto& info) { return caseName(info.param.what); });

// Five columns give a two-byte little-endian count of 5, then for each column six fixed bytes, its
// type info, and its name as a one-byte character count followed by UTF-16LE. The character types
// add the same five collation bytes after their length, and nvarchar with length 0 travels with
// the length 0xFFFF.
TEST(ColumnMetadata, DescribesEachTypeAsTheProtocolDoes) {
    RowEncoder encoder({{"n", SqlType::Int},
                        {"s", SqlType::VarChar, 20},
                        {"u", SqlType::NVarChar, 0},
                        {"d", SqlType::Decimal, 0, 10, 2},
                        {"t", SqlType::Time}});
    Bytes out;
    encoder.putColMetadata(out);
    const Bytes collation{0x09, 0x04, 0xD0, 0x00, 0x34};
    Bytes expected{token::colMetadata, 5, 0};
    // Appends one column's expected bytes, so the calls below must follow the encoder's column
    // order.
    auto column = [&](Bytes typeInfo, char name) {
        expected.insert(expected.end(), {0, 0, 0, 0, 0x09, 0x00});
        expected.insert(expected.end(), typeInfo.begin(), typeInfo.end());
        expected.insert(expected.end(), {1, static_cast<std::uint8_t>(name), 0});
    };
    column({0x26, 4}, 'n');
    column(cat({0xA7, 20, 0}, collation), 's');
    column(cat({0xE7, 0xFF, 0xFF}, collation), 'u');
    column({0x6A, 9, 10, 2}, 'd');
    column({0x29, 7}, 't');
    EXPECT_EQ(out, expected);
}

// NVarChar lengths count characters at two bytes each, so 4000 gives 8000 bytes, while 4001,
// VarChar 8001 and Binary 9000 all become 0xFFFF. A Char with no length is unlimited and so takes
// the VarChar type code instead of a fixed one, while NChar 10 keeps its fixed code at 20 bytes.
TEST(ColumnMetadata, LongDeclaredLengthsTravelAsUnlimited) {
    struct Case {
        Column column;
        std::uint8_t type;
        std::uint16_t maxBytes;
    } cases[] = {
        {{"a", SqlType::NVarChar, 4000}, 0xE7, 8000},
        {{"a", SqlType::NVarChar, 4001}, 0xE7, 0xFFFF},
        {{"a", SqlType::VarChar, 8000}, 0xA7, 8000},
        {{"a", SqlType::VarChar, 8001}, 0xA7, 0xFFFF},
        {{"a", SqlType::Char, 0}, 0xA7, 0xFFFF}, // no length: unlimited, so not fixed
        {{"a", SqlType::NChar, 10}, 0xEF, 20},
        {{"a", SqlType::Binary, 9000}, 0xA5, 0xFFFF},
    };
    for (const auto& c : cases) {
        WireColumn w = wireColumnFor(c.column);
        EXPECT_EQ(w.type, c.type) << c.column.length;
        EXPECT_EQ(w.maxBytes, c.maxBytes) << c.column.length;
    }
}

} // namespace
