/*
 * Encodes result sets for the client. wireColumnFor maps each engine column to a wire column once,
 * when a RowEncoder is built, and the encoder then writes the column metadata token and one row
 * token per row from those wire columns. Each value is converted to its column's wire type. A
 * value that cannot be converted or is out of range is counted in unsent_ and sent as NULL, and
 * one that is too long is counted and cut short, so every row is written whole. Text and binary go
 * through putVariable, which writes a length placeholder and patches it once the bytes are known.
 */
#include "RowEncoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "DateTimeText.h"
#include "Text.h"
#include "TokenWriter.h"
#include "ValueConvert.h"

namespace standin::tds {
namespace {

using Kind = ValueKind;

// The low `count` bytes of v, least significant first.
void putLowBytes(Bytes& out, std::uint64_t v, int count) {
    for (int b = 0; b < count; ++b)
        putU8(out, static_cast<std::uint8_t>(v >> (8 * b)));
}

// Wire size of a decimal, sign byte included: up to precision 9 it is four magnitude bytes (5 in
// all), up to 19 eight (9), up to 28 twelve (13), beyond that sixteen (17).
std::uint8_t decimalBytes(int precision) {
    return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
}

// Sets the type code and the kind from that type's layout; sizes are left to the caller.
WireColumn ofType(wiretype::Code type) {
    WireColumn w;
    w.type = type;
    w.kind = layoutOf(type).kind;
    return w;
}

// Text and binary lengths: up to 8000 bytes travel with a 2-byte length, longer ones in chunks.
WireColumn variable(wiretype::Code fixedType, wiretype::Code varType, int length, bool fixed,
                    int bytesPerChar) {
    // length counts characters, so NCHAR and NVARCHAR double it: NVARCHAR(4000) is 8000 bytes and
    // still prefixed, while NVARCHAR(4001) is chunked. A length of 0 or less is chunked too,
    // always under the variable type, so it is never padded.
    long bytes = static_cast<long>(length) * bytesPerChar;
    if (length <= 0 || bytes > 8000) {
        WireColumn w = ofType(varType);
        w.maxBytes = unlimitedLength;
        return w;
    }
    WireColumn w = ofType(fixed ? fixedType : varType);
    w.maxBytes = static_cast<std::uint16_t>(bytes);
    w.padded = fixed;
    return w;
}

WireColumn fixedSize(wiretype::Code type, std::uint8_t size) {
    WireColumn w = ofType(type);
    w.size = size;
    return w;
}

// Two-byte-prefixed types report their byte limit (unlimitedLength when chunked); every other type
// reports its fixed size.
TypeInfo typeInfoOf(const WireColumn& w) {
    bool variableLength = layoutOf(w.type).prefix == LengthPrefix::u16;
    std::uint32_t maxLength = variableLength ? w.maxBytes : w.size;
    return {w.type, maxLength, w.precision, w.scale};
}

} // namespace

WireColumn wireColumnFor(const Column& c) {
    switch (c.type) {
    case SqlType::TinyInt:
        return fixedSize(wiretype::intN, 1);
    case SqlType::SmallInt:
        return fixedSize(wiretype::intN, 2);
    case SqlType::Int:
        return fixedSize(wiretype::intN, 4);
    case SqlType::BigInt:
        return fixedSize(wiretype::intN, 8);
    case SqlType::Bit:
        return fixedSize(wiretype::bitN, 1);
    case SqlType::Float:
        return fixedSize(wiretype::floatN, 8);
    case SqlType::Real:
        return fixedSize(wiretype::floatN, 4);
    case SqlType::Decimal: {
        // A precision outside 1..38 falls back to 18, and the scale is clamped into 0..precision:
        // precision 0 with scale 5 becomes 18 and 5, sent in 9 bytes.
        int precision = c.precision >= 1 && c.precision <= 38 ? c.precision : 18;
        int scale = std::clamp(c.scale, 0, precision);
        WireColumn w = fixedSize(wiretype::decimalN, decimalBytes(precision));
        w.precision = static_cast<std::uint8_t>(precision);
        w.scale = static_cast<std::uint8_t>(scale);
        return w;
    }
    case SqlType::Char:
        return variable(wiretype::bigChar, wiretype::bigVarChar, c.length, true, 1);
    case SqlType::VarChar:
        return variable(wiretype::bigChar, wiretype::bigVarChar, c.length, false, 1);
    case SqlType::NChar:
        return variable(wiretype::nChar, wiretype::nVarChar, c.length, true, 2);
    case SqlType::NVarChar:
        return variable(wiretype::nChar, wiretype::nVarChar, c.length, false, 2);
    case SqlType::Binary:
        return variable(wiretype::bigBinary, wiretype::bigVarBinary, c.length, true, 1);
    case SqlType::VarBinary:
        return variable(wiretype::bigBinary, wiretype::bigVarBinary, c.length, false, 1);
    case SqlType::DateTime:
        return fixedSize(wiretype::datetimeN, 8);
    case SqlType::Date:
        return fixedSize(wiretype::dateN, 3);
    case SqlType::Time: {
        // TIME always goes out at scale 7 in five bytes, in units of 100 ns.
        WireColumn w = fixedSize(wiretype::timeN, 5);
        w.scale = 7;
        return w;
    }
    }
    // A type not handled above goes out as unlimited NVARCHAR.
    return variable(wiretype::nChar, wiretype::nVarChar, 0, false, 2);
}

RowEncoder::RowEncoder(const std::vector<Column>& columns) : columns_(columns) {
    // wire_ stays parallel to columns_, index for index, which putColMetadata relies on for the
    // names.
    wire_.reserve(columns.size());
    for (const auto& c : columns)
        wire_.push_back(wireColumnFor(c));
}

void RowEncoder::putColMetadata(Bytes& out) const {
    putU8(out, token::colMetadata);
    putU16(out, static_cast<std::uint16_t>(wire_.size()));
    for (std::size_t k = 0; k < wire_.size(); ++k) {
        const WireColumn& w = wire_[k];
        putU32(out, 0);      // user type
        putU16(out, 0x0009); // nullable; updatable unknown
        putTypeInfo(out, typeInfoOf(w));
        putBVarChar(out, columns_[k].name);
    }
}

void RowEncoder::putRow(Bytes& out, const std::vector<Value>& values) {
    putU8(out, token::row);
    // Every column gets a value: missing trailing values go as NULL and extra ones are ignored.
    for (std::size_t k = 0; k < wire_.size(); ++k) {
        static const Value null;
        putValue(out, wire_[k], k < values.size() ? values[k] : null);
    }
}

void RowEncoder::putNull(Bytes& out, const WireColumn& col) {
    // A chunked column's NULL is the eight-byte plpNull total; other columns send their prefix's
    // null length and no bytes.
    if (col.chunked()) {
        putU64(out, plpNull);
        return;
    }
    LengthPrefix prefix = layoutOf(col.type).prefix;
    putLength(out, prefix, nullLength(prefix));
}

void RowEncoder::putValue(Bytes& out, const WireColumn& col, const Value& value) {
    // An engine NULL is sent as NULL without being counted as unsent.
    if (std::holds_alternative<std::monostate>(value)) {
        putNull(out, col);
        return;
    }
    // A value that cannot go out in the column's type is counted in unsent_, which unsentValues
    // reports, and sent as NULL instead.
    auto unsent = [&] {
        ++unsent_;
        putNull(out, col);
    };
    switch (col.kind) {
    case Kind::integer: {
        auto i = toInteger(value);
        // TINYINT is unsigned 0..255; the others are signed in their width. Example: 300 in a
        // TINYINT column or 40,000 in a SMALLINT column is sent as NULL.
        std::int64_t lo = col.size == 1   ? 0
                          : col.size == 2 ? std::numeric_limits<std::int16_t>::min()
                          : col.size == 4 ? std::numeric_limits<std::int32_t>::min()
                                          : std::numeric_limits<std::int64_t>::min();
        std::int64_t hi = col.size == 1   ? 255
                          : col.size == 2 ? std::numeric_limits<std::int16_t>::max()
                          : col.size == 4 ? std::numeric_limits<std::int32_t>::max()
                                          : std::numeric_limits<std::int64_t>::max();
        if (!i || *i < lo || *i > hi)
            return unsent();
        putU8(out, col.size);
        // Being in range, a negative value's low bytes are its two's complement: -2 in a SMALLINT
        // goes out as FE FF.
        putLowBytes(out, static_cast<std::uint64_t>(*i), col.size);
        return;
    }
    case Kind::bit: {
        auto i = toInteger(value);
        if (!i)
            return unsent();
        putU8(out, 1);
        putU8(out, *i != 0);
        return;
    }
    case Kind::real: {
        auto d = toReal(value);
        if (!d)
            return unsent();
        putU8(out, col.size);
        if (col.size == 4) {
            // A four-byte column narrows the value to float, which can round it.
            float f = static_cast<float>(*d);
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            putU32(out, bits);
        } else {
            std::uint64_t bits;
            std::memcpy(&bits, &*d, 8);
            putU64(out, bits);
        }
        return;
    }
    case Kind::decimal: {
        auto d = toDecimal(value, col.precision, col.scale);
        if (!d)
            return unsent();
        putU8(out, col.size);
        // Sign byte 1 for positive and 0 for negative, then the magnitude cut to the column's size
        // minus the sign byte: precision 18 sends eight magnitude bytes.
        putU8(out, d->negative ? 0 : 1);
        putBytes(out, std::span(d->magnitude).first(col.size - 1u));
        return;
    }
    case Kind::datetime:
    case Kind::date:
    case Kind::time: {
        auto* text = std::get_if<std::string>(&value);
        // Only text that parseDateTime accepts becomes a date or time; any other value is unsent.
        auto t = text ? parseDateTime(*text) : std::nullopt;
        if (!t)
            return unsent();
        std::int64_t days = daysFromCivil(t->year, t->month, t->day);
        if (col.kind == Kind::time) {
            putU8(out, 5);
            // nanosOfDay / 100 gives 100 ns units: 01:00:00 becomes 36,000,000,000 units in five
            // bytes.
            putLowBytes(out, static_cast<std::uint64_t>(t->nanosOfDay / 100), 5);
        } else if (col.kind == Kind::date) {
            std::int64_t since1 = days - daysFromCivil(1, 1, 1);
            putU8(out, 3);
            putLowBytes(out, static_cast<std::uint64_t>(since1), 3);
        } else {
            // Years before 1753 do not fit DATETIME.
            if (t->year < 1753)
                return unsent();
            std::int64_t since1900 = days - daysFromCivil(1900, 1, 1);
            // 1/300 s ticks, rounded to the nearest as the server rounds
            std::int64_t ticks = (t->nanosOfDay * 3 + 5'000'000) / 10'000'000;
            // Rounding can reach a whole day: 23:59:59.999 is 86,399,999,000,000 ns, giving
            // (259,199,997,000,000 + 5,000,000) / 10,000,000 = 25,920,000 ticks, so it becomes
            // tick 0 of the next day.
            if (ticks >= 300LL * 86400) {
                ticks -= 300LL * 86400;
                ++since1900;
            }
            putU8(out, 8);
            // Days before 1900 are negative; the casts keep their two's-complement bits.
            putU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(since1900)));
            putU32(out, static_cast<std::uint32_t>(ticks));
        }
        return;
    }
    case Kind::text8:
    case Kind::text16:
    case Kind::binary:
        putVariable(out, col, value);
        return;
    case Kind::null: // no column is given these types
    case Kind::money:
    case Kind::datetime2:
    case Kind::datetimeOffset:
    case Kind::guid:
        return unsent();
    }
}

void RowEncoder::putVariable(Bytes& out, const WireColumn& col, const Value& value) {
    // length prefix first, patched once the value's wire size is known
    std::size_t prefixAt = out.size();
    // Reserves two bytes for a prefixed length, or twelve for a chunked value: its eight-byte
    // total and the four-byte length of its single chunk.
    out.resize(out.size() + (col.chunked() ? 12 : 2));
    std::size_t start = out.size();
    if (col.kind == Kind::binary) {
        // A Blob goes out as its bytes; any other value goes out as the bytes of its text.
        if (auto b = std::get_if<Blob>(&value))
            putBytes(out, b->bytes);
        else {
            auto t = toText(value, scratch_);
            out.insert(out.end(), t.begin(), t.end());
        }
    } else {
        auto t = toText(value, scratch_);
        // NCHAR and NVARCHAR text is encoded as UTF-16LE, CHAR and VARCHAR text as Windows-1252.
        if (col.kind == Kind::text16)
            appendUtf16le(out, t);
        else
            appendCp1252(out, t);
    }
    std::size_t size = out.size() - start;
    if (!col.chunked()) {
        if (size > col.maxBytes) {
            ++unsent_; // longer than its column: cut to the column's length
            size = col.maxBytes;
            // Cutting UTF-16 between a high and a low surrogate would leave half a character, so
            // two more bytes are dropped.
            if (col.kind == Kind::text16 && opensSurrogatePair(out, start + size))
                size -= 2;
            out.resize(start + size);
        }
        // Fixed-length columns are padded to full length, binary with zero bytes and text with
        // spaces, a UTF-16 space being 20 00: NCHAR(4) holding ab becomes 61 00 62 00 20 00 20 00.
        if (col.padded && size < col.maxBytes) {
            std::uint8_t fill = col.kind == Kind::binary ? 0 : ' ';
            for (std::size_t k = size; k < col.maxBytes; ++k)
                out.push_back(col.kind == Kind::text16 && (k - size) % 2 ? 0 : fill);
            size = col.maxBytes;
        }
        patchU16(out, prefixAt, static_cast<std::uint16_t>(size));
        return;
    }
    // chunked: total length, one chunk holding it all, then the zero-length terminator
    std::uint64_t total = size;
    // The total and the chunk length both equal the value's full size, since one chunk carries it
    // all.
    for (int b = 0; b < 8; ++b)
        out[prefixAt + b] = static_cast<std::uint8_t>(total >> (8 * b));
    if (size == 0) {
        // An empty value drops the four bytes reserved for the chunk length, leaving a total of 0
        // followed directly by the terminator.
        out.resize(prefixAt + 8); // no chunk at all before the terminator
    } else {
        for (int b = 0; b < 4; ++b)
            out[prefixAt + 8 + b] = static_cast<std::uint8_t>(total >> (8 * b));
    }
    putU32(out, 0);
}

} // namespace standin::tds
