#pragma once
// The wire form of a result set: each engine column gets a TDS type from its declared type, and
// rows are encoded into the response buffer without allocating per value.

#include <cstdint>
#include <string>
#include <vector>

#include "ByteWriter.h"
#include "engine/Engine.h"

namespace standin::tds {

namespace wiretype {
constexpr std::uint8_t intN = 0x26;
constexpr std::uint8_t dateN = 0x28;
constexpr std::uint8_t timeN = 0x29;
constexpr std::uint8_t datetime2N = 0x2A;
constexpr std::uint8_t int1 = 0x30;
constexpr std::uint8_t bit = 0x32;
constexpr std::uint8_t int2 = 0x34;
constexpr std::uint8_t int4 = 0x38;
constexpr std::uint8_t datetime4 = 0x3A;
constexpr std::uint8_t real4 = 0x3B;
constexpr std::uint8_t datetime = 0x3D;
constexpr std::uint8_t float8 = 0x3E;
constexpr std::uint8_t guid = 0x24;
constexpr std::uint8_t image = 0x22;
constexpr std::uint8_t text = 0x23;
constexpr std::uint8_t ntext = 0x63;
constexpr std::uint8_t bitN = 0x68;
constexpr std::uint8_t decimalN = 0x6A;
constexpr std::uint8_t numericN = 0x6C;
constexpr std::uint8_t floatN = 0x6D;
constexpr std::uint8_t moneyN = 0x6E;
constexpr std::uint8_t datetimeN = 0x6F;
constexpr std::uint8_t int8 = 0x7F;
constexpr std::uint8_t bigVarBinary = 0xA5;
constexpr std::uint8_t bigVarChar = 0xA7;
constexpr std::uint8_t bigBinary = 0xAD;
constexpr std::uint8_t bigChar = 0xAF;
constexpr std::uint8_t nVarChar = 0xE7;
constexpr std::uint8_t nChar = 0xEF;
} // namespace wiretype

// How one column travels.
struct WireColumn {
    enum class Kind { Integer, Bit, Real, Decimal, Text8, Text16, Binary, DateTime, Date, Time };
    Kind kind = Kind::Text16;
    std::uint8_t type = wiretype::nVarChar;
    std::uint8_t size = 0;      // fixed-size kinds: bytes of a value
    std::uint16_t maxBytes = 0; // text and binary; 0xFFFF: no limit, values sent in chunks
    bool padded = false;        // CHAR, NCHAR, BINARY: short values padded to maxBytes
    std::uint8_t precision = 0, scale = 0;

    bool chunked() const { return maxBytes == 0xFFFF; }
};

WireColumn wireColumnFor(const Column& column);

class RowEncoder {
public:
    explicit RowEncoder(const std::vector<Column>& columns);

    void putColMetadata(Bytes& out) const;
    // A ROW token. Values that do not fit their column are sent as NULL and counted.
    void putRow(Bytes& out, const std::vector<Value>& values);

    const std::vector<WireColumn>& wireColumns() const { return wire_; }
    // Values that could not be sent as they are (NULL instead, or cut to the column's length).
    std::uint64_t unsentValues() const { return unsent_; }

private:
    void putValue(Bytes& out, const WireColumn& col, const Value& value);
    void putNull(Bytes& out, const WireColumn& col);
    void putVariable(Bytes& out, const WireColumn& col, const Value& value);

    std::vector<Column> columns_;
    std::vector<WireColumn> wire_;
    std::uint64_t unsent_ = 0;
    std::string scratch_;
};

} // namespace standin::tds
