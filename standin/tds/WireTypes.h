#pragma once
// The data types the server reads and writes, each with its code and how its type info and its
// values are laid out on the wire. The decoder of parameters and the encoder of result columns
// both go by this one table, so that they cannot disagree about a type.

#include <array>
#include <cstdint>

#include "ByteWriter.h"

namespace standin::tds {

namespace wiretype {
enum Code : std::uint8_t {
    null = 0x1F,
    image = 0x22,
    text = 0x23,
    guid = 0x24,
    intN = 0x26,
    dateN = 0x28,
    timeN = 0x29,
    datetime2N = 0x2A,
    datetimeOffsetN = 0x2B,
    int1 = 0x30,
    bit = 0x32,
    int2 = 0x34,
    int4 = 0x38,
    datetime4 = 0x3A,
    real4 = 0x3B,
    money = 0x3C,
    datetime = 0x3D,
    float8 = 0x3E,
    ntext = 0x63,
    bitN = 0x68,
    decimalN = 0x6A,
    numericN = 0x6C,
    floatN = 0x6D,
    moneyN = 0x6E,
    datetimeN = 0x6F,
    money4 = 0x7A,
    int8 = 0x7F,
    bigVarBinary = 0xA5,
    bigVarChar = 0xA7,
    bigBinary = 0xAD,
    bigChar = 0xAF,
    nVarChar = 0xE7,
    nChar = 0xEF,
};
} // namespace wiretype

// What a value stands for, which says how its bytes are read and written.
enum class ValueKind : std::uint8_t {
    null,
    integer,
    bit,
    real,
    money,
    decimal,
    datetime, // DATETIME and SMALLDATETIME: days since 1900
    date,
    time,
    datetime2,
    datetimeOffset,
    guid,
    text8, // code page 1252
    text16,
    binary,
};

// The length before each value.
enum class LengthPrefix : std::uint8_t {
    none, // the value has a fixed size and is always there (the NULL type has none and is NULL)
    u8,   // 0 for NULL
    u16,  // 0xFFFF for NULL; a maximum length of 0xFFFF sends the value in chunks instead
    u32,  // 0xFFFFFFFF for NULL
};

// What the type info holds after the type's code.
enum class TypeInfoForm : std::uint8_t {
    none,
    maxLength,          // the longest value's length, as wide as a value's length prefix
    maxLengthCollation, // that, then the collation
    decimal,            // that, then precision and scale
    scale,              // the digits of fractional seconds, 0..7
};

struct WireTypeLayout {
    wiretype::Code code;
    ValueKind kind;
    LengthPrefix prefix;
    TypeInfoForm info;
    std::uint8_t fixedSize; // LengthPrefix::none: bytes of a value
};

inline constexpr WireTypeLayout wireTypeLayouts[] = {
    // clang-format off
    // code                     kind                       length prefix       type info                         size
    {wiretype::null,            ValueKind::null,           LengthPrefix::none, TypeInfoForm::none,               0},
    {wiretype::int1,            ValueKind::integer,        LengthPrefix::none, TypeInfoForm::none,               1},
    {wiretype::bit,             ValueKind::bit,            LengthPrefix::none, TypeInfoForm::none,               1},
    {wiretype::int2,            ValueKind::integer,        LengthPrefix::none, TypeInfoForm::none,               2},
    {wiretype::int4,            ValueKind::integer,        LengthPrefix::none, TypeInfoForm::none,               4},
    {wiretype::datetime4,       ValueKind::datetime,       LengthPrefix::none, TypeInfoForm::none,               4},
    {wiretype::real4,           ValueKind::real,           LengthPrefix::none, TypeInfoForm::none,               4},
    {wiretype::money4,          ValueKind::money,          LengthPrefix::none, TypeInfoForm::none,               4},
    {wiretype::datetime,        ValueKind::datetime,       LengthPrefix::none, TypeInfoForm::none,               8},
    {wiretype::float8,          ValueKind::real,           LengthPrefix::none, TypeInfoForm::none,               8},
    {wiretype::int8,            ValueKind::integer,        LengthPrefix::none, TypeInfoForm::none,               8},
    {wiretype::money,           ValueKind::money,          LengthPrefix::none, TypeInfoForm::none,               8},
    {wiretype::guid,            ValueKind::guid,           LengthPrefix::u8,   TypeInfoForm::maxLength,          0},
    {wiretype::intN,            ValueKind::integer,        LengthPrefix::u8,   TypeInfoForm::maxLength,          0},
    {wiretype::bitN,            ValueKind::bit,            LengthPrefix::u8,   TypeInfoForm::maxLength,          0},
    {wiretype::floatN,          ValueKind::real,           LengthPrefix::u8,   TypeInfoForm::maxLength,          0},
    {wiretype::moneyN,          ValueKind::money,          LengthPrefix::u8,   TypeInfoForm::maxLength,          0},
    {wiretype::datetimeN,       ValueKind::datetime,       LengthPrefix::u8,   TypeInfoForm::maxLength,          0},
    {wiretype::decimalN,        ValueKind::decimal,        LengthPrefix::u8,   TypeInfoForm::decimal,            0},
    {wiretype::numericN,        ValueKind::decimal,        LengthPrefix::u8,   TypeInfoForm::decimal,            0},
    {wiretype::dateN,           ValueKind::date,           LengthPrefix::u8,   TypeInfoForm::none,               0},
    {wiretype::timeN,           ValueKind::time,           LengthPrefix::u8,   TypeInfoForm::scale,              0},
    {wiretype::datetime2N,      ValueKind::datetime2,      LengthPrefix::u8,   TypeInfoForm::scale,              0},
    {wiretype::datetimeOffsetN, ValueKind::datetimeOffset, LengthPrefix::u8,   TypeInfoForm::scale,              0},
    {wiretype::bigVarBinary,    ValueKind::binary,         LengthPrefix::u16,  TypeInfoForm::maxLength,          0},
    {wiretype::bigBinary,       ValueKind::binary,         LengthPrefix::u16,  TypeInfoForm::maxLength,          0},
    {wiretype::bigVarChar,      ValueKind::text8,          LengthPrefix::u16,  TypeInfoForm::maxLengthCollation, 0},
    {wiretype::bigChar,         ValueKind::text8,          LengthPrefix::u16,  TypeInfoForm::maxLengthCollation, 0},
    {wiretype::nVarChar,        ValueKind::text16,         LengthPrefix::u16,  TypeInfoForm::maxLengthCollation, 0},
    {wiretype::nChar,           ValueKind::text16,         LengthPrefix::u16,  TypeInfoForm::maxLengthCollation, 0},
    {wiretype::text,            ValueKind::text8,          LengthPrefix::u32,  TypeInfoForm::maxLengthCollation, 0},
    {wiretype::ntext,           ValueKind::text16,         LengthPrefix::u32,  TypeInfoForm::maxLengthCollation, 0},
    {wiretype::image,           ValueKind::binary,         LengthPrefix::u32,  TypeInfoForm::maxLength,          0},
    // clang-format on
};

namespace detail {
// Row of each code in the table, -1 for none. Built at compile time, which also refuses a table
// with a code twice or a row whose type info and length prefix cannot go together.
inline constexpr std::array<std::int8_t, 256> wireTypeRows = [] {
    std::array<std::int8_t, 256> rows{};
    rows.fill(-1);
    for (std::size_t k = 0; k < std::size(wireTypeLayouts); ++k) {
        const WireTypeLayout& t = wireTypeLayouts[k];
        if (rows[t.code] != -1)
            throw "a type code stands twice in the table";
        bool fixed = t.prefix == LengthPrefix::none;
        if ((fixed && t.info != TypeInfoForm::none) ||
            (fixed != (t.fixedSize > 0) && t.kind != ValueKind::null) ||
            ((t.info == TypeInfoForm::decimal || t.info == TypeInfoForm::scale) &&
             t.prefix != LengthPrefix::u8))
            throw "a type's info does not go with its length prefix";
        rows[t.code] = static_cast<std::int8_t>(k);
    }
    return rows;
}();
} // namespace detail

// The type with this code, or null when the server knows no such type.
constexpr const WireTypeLayout* findWireType(std::uint8_t code) {
    std::int8_t row = detail::wireTypeRows[code];
    return row < 0 ? nullptr : &wireTypeLayouts[row];
}
// The layout of a code of wiretype::Code; std::logic_error for one the table lacks.
const WireTypeLayout& layoutOf(wiretype::Code code);

// A type's largest value as sent in chunks (PLP) instead of with a length.
constexpr std::uint16_t unlimitedLength = 0xFFFF;
// The total length of a chunked NULL.
constexpr std::uint64_t plpNull = ~std::uint64_t{0};

// The length that stands for NULL in a prefix.
constexpr std::uint32_t nullLength(LengthPrefix prefix) {
    switch (prefix) {
    case LengthPrefix::u16:
        return 0xFFFF;
    case LengthPrefix::u32:
        return 0xFFFFFFFF;
    case LengthPrefix::none:
    case LengthPrefix::u8:
        break;
    }
    return 0;
}

constexpr std::size_t collationBytes = 5;
// The server's collation: Latin1 general, case-insensitive, code page 1252.
inline constexpr std::uint8_t serverCollation[collationBytes] = {0x09, 0x04, 0xD0, 0x00, 0x34};

// A length in the width of a prefix (nothing for LengthPrefix::none).
void putLength(Bytes& out, LengthPrefix prefix, std::uint32_t length);

// A column's or parameter's type: its code, then the type info the code's layout asks for.
struct TypeInfo {
    wiretype::Code code = wiretype::null;
    std::uint32_t maxLength = 0;
    std::uint8_t precision = 0, scale = 0;
};
void putTypeInfo(Bytes& out, const TypeInfo& type);

} // namespace standin::tds
