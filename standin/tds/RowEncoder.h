#pragma once
// The wire form of a result set: each engine column gets a TDS type from its declared type, and
// rows are encoded into the response buffer without allocating per value.

#include <cstdint>
#include <string>
#include <vector>

#include "ByteWriter.h"
#include "WireTypes.h"
#include "engine/Engine.h"

namespace standin::tds {

// How one column travels.
struct WireColumn {
    wiretype::Code type = wiretype::nVarChar;
    ValueKind kind = ValueKind::text16; // the type's, from the table
    std::uint8_t size = 0;              // fixed-size kinds: bytes of a value
    std::uint16_t maxBytes = 0;         // text and binary; unlimitedLength: values sent in chunks
    bool padded = false;                // CHAR, NCHAR, BINARY: short values padded to maxBytes
    std::uint8_t precision = 0, scale = 0;

    bool chunked() const { return maxBytes == unlimitedLength; }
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
