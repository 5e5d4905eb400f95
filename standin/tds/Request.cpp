/*
 * Parses the requests a client sends after login. A SQL batch becomes its UTF-8 text, and an RPC
 * message becomes a list of calls, each with a procedure name and decoded parameters. Both start
 * by skipping the headers block. Each RPC parameter goes through readTypeInfo, then readValueBytes
 * into a reused scratch buffer, then toValue, which checks sizes and ranges and turns the bytes
 * into a Value. A range failure raises the internal InvalidValue, which parseRpc turns into
 * UnsupportedRequest numbered 8023; broken framing raises WireError.
 */
#include "Request.h"

#include <cstdio>
#include <cstring>

#include "ByteReader.h"
#include "DateTimeText.h"
#include "Text.h"
#include "ValueConvert.h"
#include "WireError.h"
#include "WireTypes.h"

namespace standin::tds {
namespace {

constexpr std::size_t maxProcedureNameChars = 1024;
constexpr std::size_t maxParams = 2100; // as the real server allows

// The headers block starts with its total length, which counts these four length bytes too: a
// total of 22 skips 18 more. Subtracting before comparing keeps a large total from wrapping around
// in an addition.
void skipAllHeaders(ByteReader& r) {
    std::uint32_t total = r.u32le();
    if (total < 4 || total - 4 > r.remaining())
        throw WireError("request headers of " + std::to_string(total) +
                        " bytes do not fit the message");
    r.skip(total - 4);
}

std::string hex(std::uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

// Treats the low `bytes` bytes of v as a two's-complement number: when their top bit is set, every
// higher bit is filled with ones. With bytes 1 and v 0xFF the result is -1; with bytes 8 nothing
// changes.
std::int64_t signExtend(std::uint64_t v, int bytes) {
    if (bytes < 8 && (v >> (8 * bytes - 1) & 1))
        v |= ~std::uint64_t{0} << (8 * bytes);
    return static_cast<std::int64_t>(v);
}

// Reads the bytes least significant first, so {0x34, 0x12} gives 0x1234. Every caller here passes
// at most eight bytes.
std::uint64_t littleEndian(std::span<const std::uint8_t> b) {
    std::uint64_t v = 0;
    for (std::size_t k = b.size(); k-- > 0;)
        v = v << 8 | b[k];
    return v;
}

// Day numbers on daysFromCivil's own scale, used as the bases that wire day counts are added to or
// compared against.
const std::int64_t days1900 = daysFromCivil(1900, 1, 1);
const std::int64_t days0001 = daysFromCivil(1, 1, 1);
// The last day DATE, DATETIME2 and DATETIMEOFFSET hold, counted from 0001-01-01; DATETIME's
// first and last, counted from 1900-01-01.
const std::uint64_t lastDay0001 =
    static_cast<std::uint64_t>(daysFromCivil(9999, 12, 31) - days0001);
// 1753-01-01 lies before 1900, so the first DATETIME day is negative, which is why DATETIME's day
// count is read signed.
const std::int64_t firstDatetimeDay = daysFromCivil(1753, 1, 1) - days1900;
const std::int64_t lastDatetimeDay = daysFromCivil(9999, 12, 31) - days1900;
constexpr std::uint64_t secondsPerDay = 86'400;
constexpr std::uint64_t datetimeTicksPerDay = 300 * secondsPerDay; // DATETIME counts 1/300 s
constexpr std::int64_t maxOffsetMinutes = 14 * 60;                 // DATETIMEOFFSET's zone

// A value outside its type's range: SQL Server refuses the call with error 8023.
struct InvalidValue {
    const char* type; // as SQL Server names it
};

std::uint64_t powerOf10(int exponent) {
    std::uint64_t p = 1;
    for (int k = 0; k < exponent; ++k)
        p *= 10;
    return p;
}

// Units of 10^-scale s since midnight (scale 0..7) as nanoseconds; checked to lie within the day
// before anything is multiplied.
std::int64_t timeUnitsToNanos(std::uint64_t units, int scale, const char* type) {
    std::uint64_t unitsPerSecond = powerOf10(scale);
    if (units >= secondsPerDay * unitsPerSecond)
        throw InvalidValue{type};
    // For a scale of 0 to 7, 10^9 / 10^scale is exact. At scale 7 a unit is 100 ns, so
    // 36,000,000,000 units (one hour) give 3,600,000,000,000 ns; at scale 3 a unit is 1,000,000
    // ns.
    return static_cast<std::int64_t>(units * (1'000'000'000 / unitsPerSecond));
}

// Days since 0001-01-01 as days since 1970-01-01, checked to be no later than 9999-12-31.
std::int64_t daysSince0001(std::uint64_t days, const char* type) {
    // lastDay0001 is the day number of 9999-12-31 counted from 0001-01-01, so any larger
    // three-byte count is refused with InvalidValue.
    if (days > lastDay0001)
        throw InvalidValue{type};
    return static_cast<std::int64_t>(days) + days0001;
}

// Returns the length field in the prefix's width; with no prefix it reads nothing and gives 0.
std::uint32_t readLength(ByteReader& r, LengthPrefix prefix) {
    switch (prefix) {
    case LengthPrefix::none:
        break;
    case LengthPrefix::u8:
        return r.u8();
    case LengthPrefix::u16:
        return r.u16le();
    case LengthPrefix::u32:
        return r.u32le();
    }
    return 0;
}

// A parameter's type as read from the wire: the layout found for its type code, plus this
// parameter's lengths, precision and scale.
struct ParamType {
    const WireTypeLayout& layout;
    TypeInfo info;
};

// The type code picks a layout, and the layout's info form says which fields follow the code.
// Collation bytes of text types are skipped, not kept. An unknown code raises UnsupportedRequest
// with its default number 8009, not WireError.
ParamType readTypeInfo(ByteReader& r) {
    std::uint8_t code = r.u8();
    const WireTypeLayout* layout = findWireType(code);
    if (!layout)
        throw UnsupportedRequest("The server does not take parameters of type " + hex(code) + ".");
    ParamType t{*layout, {layout->code}};
    switch (layout->info) {
    case TypeInfoForm::none:
        break;
    case TypeInfoForm::maxLength:
        t.info.maxLength = readLength(r, layout->prefix);
        break;
    case TypeInfoForm::maxLengthCollation:
        t.info.maxLength = readLength(r, layout->prefix);
        r.skip(collationBytes);
        break;
    case TypeInfoForm::decimal:
        t.info.maxLength = readLength(r, layout->prefix);
        t.info.precision = r.u8();
        t.info.scale = r.u8();
        break;
    case TypeInfoForm::scale:
        t.info.scale = r.u8();
        // A scale above 7 is malformed, so powerOf10 sees at most 7 for types read in this form.
        if (t.info.scale > 7)
            throw WireError("time scale " + std::to_string(t.info.scale) + " out of range");
        break;
    }
    return t;
}

// Reads the value bytes of a parameter; false when NULL.
bool readValueBytes(ByteReader& r, const ParamType& t, std::vector<std::uint8_t>& out) {
    // Cleared first so that a NULL leaves the reused scratch buffer empty.
    out.clear();
    const LengthPrefix prefix = t.layout.prefix;
    if (t.layout.kind == ValueKind::null)
        return false;
    // A two-byte-prefixed type declared with unlimitedLength sends its value in chunks: an
    // eight-byte total (plpNull meaning NULL), then chunks each led by a four-byte length, until a
    // zero-length chunk. The chunks are appended in order.
    if (prefix == LengthPrefix::u16 && t.info.maxLength == unlimitedLength) { // sent in chunks
        std::uint64_t total = r.u64le();
        if (total == plpNull)
            return false;
        for (;;) {
            std::uint32_t chunk = r.u32le();
            if (chunk == 0)
                return true;
            auto b = r.bytes(chunk);
            out.insert(out.end(), b.begin(), b.end());
        }
    }
    // Without a prefix the value has the layout's fixed size; with one, the length read from the
    // wire applies, and the prefix's reserved null length means NULL with no bytes after it.
    std::uint32_t length = t.layout.fixedSize;
    if (prefix != LengthPrefix::none) {
        length = readLength(r, prefix);
        if (length == nullLength(prefix))
            return false;
    }
    auto b = r.bytes(length);
    out.assign(b.begin(), b.end());
    return true;
}

// Passes when the byte count equals one of the allowed sizes; any other count raises WireError
// naming the type code.
void needSize(const std::vector<std::uint8_t>& b, std::initializer_list<std::size_t> sizes,
              const ParamType& t) {
    for (auto s : sizes)
        if (b.size() == s)
            return;
    throw WireError("parameter of type " + hex(t.info.code) + " has " + std::to_string(b.size()) +
                    " bytes");
}

// Sizes the wire format never allows raise WireError; well-formed bytes holding a value outside
// the type's range raise InvalidValue with SQL Server's name for the type.
Value toValue(const ParamType& t, const std::vector<std::uint8_t>& b) {
    switch (t.layout.kind) {
    case ValueKind::null:
        return Value{};
    case ValueKind::integer:
        // Example: the two bytes FE FF read as 0xFFFE and sign-extend to -2, while the single byte
        // FF gives 255.
        needSize(b, {1, 2, 4, 8}, t);
        // a one-byte integer is unsigned (0..255)
        return b.size() == 1 ? std::int64_t{b[0]} : signExtend(littleEndian(b), int(b.size()));
    case ValueKind::bit:
        needSize(b, {1}, t);
        return std::int64_t{b[0] != 0};
    case ValueKind::real: {
        needSize(b, {4, 8}, t);
        // Four bytes hold a float, widened to double; eight hold a double. The bits are copied as
        // they are.
        if (b.size() == 4) {
            float f;
            std::uint32_t bits = static_cast<std::uint32_t>(littleEndian(b));
            std::memcpy(&f, &bits, 4);
            return static_cast<double>(f);
        }
        double d;
        std::uint64_t bits = littleEndian(b);
        std::memcpy(&d, &bits, 8);
        return d;
    }
    case ValueKind::money: {
        needSize(b, {4, 8}, t);
        // Four bytes are one signed count; eight bytes put the signed high half first and the
        // unsigned low half after it. The count is in ten-thousandths: high 0 and low 12,345 give
        // the text 1.2345.
        std::int64_t v =
            b.size() == 4
                ? signExtend(littleEndian(b), 4)
                : signExtend(littleEndian(std::span(b).first(4)), 4) * (std::int64_t{1} << 32) +
                      static_cast<std::int64_t>(littleEndian(std::span(b).subspan(4)));
        std::uint8_t mag[16] = {};
        // The magnitude is taken in unsigned arithmetic, so even the most negative 64-bit value is
        // negated without overflow; it fills the low eight of 16 magnitude bytes, least
        // significant first.
        std::uint64_t abs =
            v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        for (int k = 0; k < 8; ++k)
            mag[k] = static_cast<std::uint8_t>(abs >> (8 * k));
        return decimalText(v < 0, mag, 16, 4);
    }
    case ValueKind::decimal: {
        // One sign byte plus up to 16 magnitude bytes makes 2 to 17 bytes.
        if (b.size() < 2 || b.size() > 17)
            throw WireError("decimal parameter of " + std::to_string(b.size()) + " bytes");
        const std::uint8_t precision = t.info.precision, scale = t.info.scale;
        // Precision outside 1..38 or a scale above the precision is a range error; the type name
        // in it follows the wire code.
        if (precision < 1 || precision > 38 || scale > precision)
            throw InvalidValue{t.info.code == wiretype::decimalN ? "decimal" : "numeric"};
        return decimalText(b[0] == 0, b.data() + 1, b.size() - 1, scale);
    }
    case ValueKind::datetime: {
        needSize(b, {4, 8}, t);
        std::int64_t days, nanos;
        // Eight bytes: signed days from 1900-01-01, then ticks since midnight, both checked
        // against DATETIME's range.
        if (b.size() == 8) {
            days = signExtend(littleEndian(std::span(b).first(4)), 4);
            std::uint64_t ticks = littleEndian(std::span(b).subspan(4));
            if (days < firstDatetimeDay || days > lastDatetimeDay || ticks >= datetimeTicksPerDay)
                throw InvalidValue{"datetime"};
            // Example: tick 1 gives (10,000,000 + 1) / 3 = 3,333,333 ns, which rounds to 3 ms;
            // tick 2 gives 6,666,667 ns, which rounds to 7 ms.
            nanos = static_cast<std::int64_t>((ticks * 10'000'000 + 1) / 3); // 1/300 s
            nanos = (nanos + 500'000) / 1'000'000 * 1'000'000;               // to whole ms
        } else {
            // Four bytes: unsigned days from 1900-01-01 in two bytes, then minutes since midnight,
            // which must be below 1440.
            days = static_cast<std::int64_t>(littleEndian(std::span(b).first(2)));
            std::uint64_t minutes = littleEndian(std::span(b).subspan(2));
            if (minutes >= secondsPerDay / 60)
                throw InvalidValue{"smalldatetime"};
            nanos = static_cast<std::int64_t>(minutes * 60'000'000'000);
        }
        return formatDateTime(true, days + days1900, true, nanos, 3);
    }
    case ValueKind::date:
        needSize(b, {3}, t);
        return formatDateTime(true, daysSince0001(littleEndian(b), "date"), false, 0, 0);
    case ValueKind::time:
        if (b.size() < 3 || b.size() > 5)
            throw WireError("time parameter of " + std::to_string(b.size()) + " bytes");
        return formatDateTime(
            false, 0, true, timeUnitsToNanos(littleEndian(b), t.info.scale, "time"), t.info.scale);
    case ValueKind::datetime2:
    case ValueKind::datetimeOffset: {
        // DATETIMEOFFSET has two more bytes: minutes east of UTC
        bool withOffset = t.layout.kind == ValueKind::datetimeOffset;
        const char* type = withOffset ? "datetimeoffset" : "datetime2";
        std::size_t extra = withOffset ? 2 : 0;
        if (b.size() < 6 + extra || b.size() > 8 + extra)
            throw WireError("datetime2 parameter of " + std::to_string(b.size()) + " bytes");
        // The time part comes first, the three day bytes follow, and the offset, if any, comes
        // last: an eight-byte DATETIME2 and a ten-byte DATETIMEOFFSET both have five time bytes.
        std::size_t timeBytes = b.size() - 3 - extra;
        auto nanos =
            timeUnitsToNanos(littleEndian(std::span(b).first(timeBytes)), t.info.scale, type);
        auto days = daysSince0001(littleEndian(std::span(b).subspan(timeBytes, 3)), type);
        if (withOffset) {
            std::int64_t offset = signExtend(littleEndian(std::span(b).last(2)), 2);
            // The offset must lie within 14 hours either way, from -840 to 840 minutes.
            if (offset < -maxOffsetMinutes || offset > maxOffsetMinutes)
                throw InvalidValue{type};
        }
        return formatDateTime(true, days, true, nanos, t.info.scale);
    }
    case ValueKind::guid: {
        needSize(b, {16}, t);
        // Each non-negative entry is the index of the next byte, printed as two hex digits, and
        // each -1 prints a dash, giving 32 digits in five groups.
        static const int order[] = {3,  2, 1, 0,  -1, 5,  4,  -1, 7,  6,
                                    -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};
        std::string out;
        // Room for two hex digits and the terminator.
        char buf[4];
        for (int k : order) {
            if (k < 0) {
                out += '-';
                continue;
            }
            std::snprintf(buf, sizeof buf, "%02X", b[static_cast<std::size_t>(k)]);
            out += buf;
        }
        return out;
    }
    case ValueKind::text8:
        return cp1252ToUtf8(b);
    case ValueKind::text16:
        if (b.size() % 2)
            throw WireError("UTF-16 parameter of odd length");
        return utf16leToUtf8(b);
    case ValueKind::binary:
        return Blob{b};
    }
    return Value{};
}

} // namespace

// Index 0 is empty, so id 0 counts as unknown, as does every id from 16 up; id 12, for example,
// names sp_execute.
std::string wellKnownProcedure(std::uint16_t id) {
    static const char* const names[] = {"",
                                        "sp_cursor",
                                        "sp_cursoropen",
                                        "sp_cursorprepare",
                                        "sp_cursorexecute",
                                        "sp_cursorprepexec",
                                        "sp_cursorunprepare",
                                        "sp_cursorfetch",
                                        "sp_cursoroption",
                                        "sp_cursorclose",
                                        "sp_executesql",
                                        "sp_prepare",
                                        "sp_execute",
                                        "sp_prepexec",
                                        "sp_prepexecrpc",
                                        "sp_unprepare"};
    return id < std::size(names) ? names[id] : "";
}

std::string parseSqlBatch(std::span<const std::uint8_t> payload) {
    ByteReader r(payload);
    skipAllHeaders(r);
    // After the headers, all the rest is UTF-16 text, so its byte count must be even; an empty
    // rest gives empty text.
    if (r.remaining() % 2)
        throw WireError("SQL batch text of odd length");
    return r.utf16(r.remaining() / 2);
}

std::vector<RpcCall> parseRpc(std::span<const std::uint8_t> payload) {
    ByteReader r(payload);
    skipAllHeaders(r);
    std::vector<RpcCall> calls;
    std::vector<std::uint8_t> scratch;
    while (!r.atEnd()) {
        RpcCall call;
        std::uint16_t nameLength = r.u16le();
        // A length of 0xFFFF means a two-byte procedure id follows instead of a name; an id with
        // no well-known name is refused as UnsupportedRequest.
        if (nameLength == 0xFFFF) {
            call.procId = r.u16le();
            call.name = wellKnownProcedure(call.procId);
            if (call.name.empty())
                throw UnsupportedRequest("The server knows no procedure number " +
                                         std::to_string(call.procId) + ".");
        } else {
            // A named call needs 1 to 1024 UTF-16 units.
            if (nameLength == 0 || nameLength > maxProcedureNameChars)
                throw WireError("procedure name of " + std::to_string(nameLength) + " characters");
            call.name = r.utf16(nameLength);
        }
        r.u16le(); // option flags
        // Parameters follow until the payload ends or one of three marker bytes starts the next
        // call, so a call may have none.
        while (!r.atEnd()) {
            std::uint8_t next = r.u8();
            if (next == 0xFF || next == 0x80 || next == 0xFE)
                break; // the next call follows
            // Checked before adding, so exactly 2100 parameters are accepted and the 2101st is
            // refused.
            if (call.params.size() == maxParams)
                throw WireError("more than " + std::to_string(maxParams) + " parameters");
            Param p;
            // Any other byte is the length of the parameter's name in UTF-16 units.
            p.name = r.utf16(next);
            r.u8(); // status: output parameters are taken as input ones, nothing is returned
            ParamType t = readTypeInfo(r);
            try {
                // On NULL, p.value keeps its default.
                if (readValueBytes(r, t, scratch))
                    p.value = toValue(t, scratch);
            } catch (const InvalidValue& e) {
                // Only range errors are caught here. The message gives the parameter's 1-based
                // position and name and carries number 8023, while WireError and
                // UnsupportedRequest pass through unchanged.
                throw UnsupportedRequest(
                    "The incoming tabular data stream (TDS) remote procedure call (RPC) protocol "
                    "stream is incorrect. Parameter " +
                        std::to_string(call.params.size() + 1) + " (\"" + p.name +
                        "\"): The supplied value is not a valid instance of data type " + e.type +
                        ". Check the source data for invalid values. An example of an invalid "
                        "value is data of numeric type with scale greater than precision.",
                    invalidParameterValue);
            }
            call.params.push_back(std::move(p));
        }
        calls.push_back(std::move(call));
    }
    // The loop runs at least once unless only headers were sent, so this refuses a message that
    // holds no call.
    if (calls.empty())
        throw WireError("RPC request without a call");
    return calls;
}

} // namespace standin::tds
