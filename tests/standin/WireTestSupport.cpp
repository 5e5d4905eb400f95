/*
 * Gives tests the client's view of the wire. MemoryTransport collects what the code under test
 * sends, and unframe and wholeMessages split that byte stream back into packets and messages.
 * decodeTokens turns a response payload into Token records that tests can check. The builders go
 * the other way, making LOGIN7, PRELOGIN, SQL batch and RPC payloads that frame wraps into
 * packets. Each reader throws std::runtime_error on malformed or unexpected input, so a bad stream
 * fails the test instead of being half read.
 */
#include "WireTestSupport.h"

#include <cctype>
#include <stdexcept>

#include "ByteReader.h"
#include "Login.h"
#include "Packet.h"
#include "Text.h"
#include "TokenWriter.h"

namespace standin::tds::test {

// Each call appends to wire and counts one send. cancelRequested compares that count with
// cancelAfterSends, so a test can make a cancel appear after exactly N sends.
void MemoryTransport::send(std::span<const std::uint8_t> bytes) {
    wire.insert(wire.end(), bytes.begin(), bytes.end());
    ++sends;
}

// Walks the 8-byte packet headers, whose big-endian length in bytes 2 and 3 includes the header,
// so a packet of length 20 adds 12 payload bytes. The type kept is the last packet's.
// endOfMessageOnLastOnly turns false if any packet's end-of-message bit disagrees with whether it
// is the final packet.
Unframed unframe(const Bytes& wire) {
    Unframed out;
    std::size_t at = 0;
    while (at < wire.size()) {
        if (wire.size() - at < 8)
            throw std::runtime_error("half a packet header");
        std::uint16_t length = static_cast<std::uint16_t>(wire[at + 2] << 8 | wire[at + 3]);
        if (length < 8 || length > wire.size() - at)
            throw std::runtime_error("bad packet length");
        out.type = wire[at];
        bool eom = wire[at + 1] & 1;
        bool last = at + length == wire.size();
        if (eom != last)
            out.endOfMessageOnLastOnly = false;
        out.packetLengths.push_back(length);
        out.payload.insert(out.payload.end(), wire.begin() + at + 8, wire.begin() + at + length);
        at += length;
    }
    return out;
}

namespace {

// The per-column facts a ROW needs: the type picks the length prefix, and a maxLength of 0xFFFF
// selects the chunked form.
struct ColumnShape {
    std::uint8_t type;
    std::uint16_t maxLength;
};

std::string bVarChar(ByteReader& r) {
    return r.utf16(r.u8());
}

} // namespace

// Shapes are replaced at each COLMETADATA and reused by every ROW until the next one, so a ROW
// before any COLMETADATA decodes no values.
std::vector<Token> decodeTokens(const Bytes& payload) {
    ByteReader r(payload);
    std::vector<Token> tokens;
    std::vector<ColumnShape> shapes;
    while (!r.atEnd()) {
        Token t;
        t.type = r.u8();
        switch (t.type) {
        case token::done:
        case token::doneProc:
        case token::doneInProc:
            t.status = r.u16le();
            r.u16le();
            t.count = r.u64le();
            break;
        case token::returnStatus:
            t.number = static_cast<std::int32_t>(r.u32le());
            break;
        case token::error:
        case token::info: {
            // The body is read through a sub-reader of its declared length, so the atEnd check
            // below catches a length that disagrees with the fields inside it.
            ByteReader body = r.sub(r.u16le());
            t.number = static_cast<std::int32_t>(body.u32le());
            t.state = body.u8();
            t.severity = body.u8();
            t.text = body.utf16(body.u16le());
            bVarChar(body); // server
            t.procedure = bVarChar(body);
            t.line = static_cast<std::int32_t>(body.u32le());
            if (!body.atEnd())
                throw std::runtime_error("message token longer than its fields");
            break;
        }
        case token::loginAck: {
            ByteReader body = r.sub(r.u16le());
            body.skip(5);
            t.text = bVarChar(body);
            body.skip(4);
            if (!body.atEnd())
                throw std::runtime_error("LOGINACK longer than its fields");
            break;
        }
        case token::envChange: {
            ByteReader body = r.sub(r.u16le());
            t.status = body.u8();
            // A collation change carries two length-prefixed blobs, both skipped. Every other
            // change carries a new value and then an old one, and only the new one is kept.
            if (t.status == envchange::collation) {
                body.skip(body.u8());
                body.skip(body.u8());
            } else {
                t.text = bVarChar(body);
                bVarChar(body);
            }
            if (!body.atEnd())
                throw std::runtime_error("ENVCHANGE longer than its fields");
            break;
        }
        case token::sspi:
            r.skip(r.u16le());
            break;
        case token::returnValue: {
            r.u16le();
            t.text = bVarChar(r);
            r.u8();
            r.u32le();
            r.u16le();
            // Only a value whose three type bytes match these fixed ones is accepted, and its
            // four-byte value becomes number.
            if (r.u8() != 0x26 || r.u8() != 4 || r.u8() != 4)
                throw std::runtime_error("RETURNVALUE not an INT");
            t.number = static_cast<std::int32_t>(r.u32le());
            break;
        }
        case token::colMetadata: {
            std::uint16_t count = r.u16le();
            shapes.clear();
            for (std::uint16_t k = 0; k < count; ++k) {
                r.u32le();
                r.u16le();
                ColumnShape s{r.u8(), 0};
                // Types are grouped by how much type info follows them: a one-byte max length; a
                // one-byte max length plus two more bytes; nothing; one byte; or a two-byte max
                // length with or without five more bytes.
                switch (s.type) {
                case 0x26:
                case 0x68:
                case 0x6D:
                case 0x6F:
                    s.maxLength = r.u8();
                    break;
                case 0x6A:
                case 0x6C:
                    s.maxLength = r.u8();
                    r.skip(2);
                    break;
                case 0x28:
                    break;
                case 0x29:
                    r.u8();
                    break;
                case 0xA7:
                case 0xAF:
                case 0xE7:
                case 0xEF:
                    s.maxLength = r.u16le();
                    r.skip(5);
                    break;
                case 0xA5:
                case 0xAD:
                    s.maxLength = r.u16le();
                    break;
                default:
                    throw std::runtime_error("unknown column type in COLMETADATA");
                }
                shapes.push_back(s);
                t.columnTypes.push_back(s.type);
                t.columnNames.push_back(bVarChar(r));
            }
            break;
        }
        case token::row:
            for (const auto& s : shapes) {
                bool variable = s.type >= 0xA5;
                // A chunked value is a 64-bit total (all ones for NULL), then chunks each prefixed
                // by a 32-bit length, ending at a zero length. For example, total 5 is read as
                // chunks of 3 and 2 and then 0, and the gathered size must equal the total.
                if (variable && s.maxLength == 0xFFFF) {
                    std::uint64_t total = r.u64le();
                    if (total == ~std::uint64_t{0}) {
                        t.values.emplace_back();
                        continue;
                    }
                    Bytes data;
                    for (std::uint32_t chunk; (chunk = r.u32le()) != 0;) {
                        auto b = r.bytes(chunk);
                        data.insert(data.end(), b.begin(), b.end());
                    }
                    if (data.size() != total)
                        throw std::runtime_error("chunked value of the wrong total length");
                    t.values.emplace_back(std::move(data));
                } else if (variable) {
                    // Other variable types use a two-byte length in which 0xFFFF means NULL. Fixed
                    // types below use one byte in which 0 reads as NULL.
                    std::uint16_t len = r.u16le();
                    if (len == 0xFFFF) {
                        t.values.emplace_back();
                        continue;
                    }
                    auto b = r.bytes(len);
                    t.values.emplace_back(Bytes(b.begin(), b.end()));
                } else {
                    std::uint8_t len = r.u8();
                    if (len == 0) {
                        t.values.emplace_back();
                        continue;
                    }
                    auto b = r.bytes(len);
                    t.values.emplace_back(Bytes(b.begin(), b.end()));
                }
            }
            break;
        default:
            throw std::runtime_error("unknown token " + std::to_string(t.type));
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

std::vector<std::uint8_t> tokenTypes(const std::vector<Token>& tokens) {
    std::vector<std::uint8_t> out;
    for (const auto& t : tokens)
        out.push_back(t.type);
    return out;
}

// Builds the fixed part and a data area side by side: each field writes its offset (94 plus the
// data written so far) and its length to the fixed part, and its bytes to the data. With host
// "box", the host field gets offset 94 and length 3 and adds 6 bytes, so the next field starts at
// 100. Text lengths count UTF-16 characters, while the sspi field passes its byte count.
Bytes buildLogin7(const LoginFields& f) {
    constexpr std::size_t fixed = 94;
    Bytes head, data;
    auto field = [&](const Bytes& bytes, std::size_t chars) {
        putU16(head, static_cast<std::uint16_t>(fixed + data.size()));
        putU16(head, static_cast<std::uint16_t>(chars));
        data.insert(data.end(), bytes.begin(), bytes.end());
    };
    auto textField = [&](const std::string& s) {
        Bytes b = toUtf16le(s);
        field(b, b.size() / 2);
    };
    putU32(head, 0); // length, patched below
    putU32(head, f.tdsVersion);
    putU32(head, f.packetSize);
    putU32(head, 7);
    putU32(head, 1234);
    putU32(head, 0);
    putU8(head, 0xE0);
    putU8(head, f.integrated ? 0x83 : 0x03);
    putU8(head, 0);
    putU8(head, 0);
    putU32(head, 0);
    putU32(head, 0x409);
    textField(f.host);
    textField(f.integrated ? "" : f.user);
    Bytes scrambled = toUtf16le(f.integrated ? "" : f.password);
    for (auto& b : scrambled)
        b = scramblePasswordByte(b);
    field(scrambled, scrambled.size() / 2);
    textField(f.app);
    textField("127.0.0.1");
    field({}, 0); // extension
    textField("ODBC");
    textField("");
    textField(f.database);
    head.insert(head.end(), 6, 0); // client id
    field(f.sspi, f.sspi.size());
    field({}, 0); // attach file
    field({}, 0); // change password
    putU32(head, 0);
    // The size check catches a field added to or dropped from the fixed part, which would shift
    // every offset already written.
    if (head.size() != fixed)
        throw std::logic_error("login builder: fixed part of the wrong size");
    head.insert(head.end(), data.begin(), data.end());
    // The total is known only once the data is appended, so it is patched afterwards into the
    // first four bytes, little-endian.
    std::uint32_t total = static_cast<std::uint32_t>(head.size());
    for (int b = 0; b < 4; ++b)
        head[b] = static_cast<std::uint8_t>(total >> (8 * b));
    return head;
}

Bytes buildPrelogin(std::uint8_t encryption) {
    // version (6 bytes), encryption (1), terminator
    return {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00,
            0x01, 0xFF, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, encryption};
}

Bytes frame(std::uint8_t type, const Bytes& payload, std::size_t packetSize) {
    Bytes wire;
    std::uint8_t id = 1;
    appendPackets(wire, type, payload, packetSize, true, 0, id);
    return wire;
}

Bytes allHeaders() {
    Bytes h;
    // 22 is the size of all headers including this field, and 18 the size of the one header: 4 for
    // its length, 2 for its type, then 8 and 4 for the two values after it.
    putU32(h, 22);
    putU32(h, 18);
    putU16(h, 2); // transaction descriptor
    putU64(h, 0);
    putU32(h, 1);
    return h;
}

Bytes sqlBatch(const std::string& sql) {
    Bytes payload = allHeaders();
    putBytes(payload, toUtf16le(sql));
    return payload;
}

Bytes rpcCall(std::uint16_t procId, const std::vector<Bytes>& params) {
    Bytes p = allHeaders();
    putU16(p, 0xFFFF);
    putU16(p, procId);
    putU16(p, 0);
    for (const auto& param : params) {
        putU8(p, 0); // unnamed
        putU8(p, 0);
        putBytes(p, param);
    }
    return p;
}

// start marks where the current message began and moves only at an end-of-message packet, so *used
// counts only complete messages. For example, a packet without end-of-message, one with it and a
// cut one give one message made of the first two, and *used is their summed length, leaving the
// rest until more bytes arrive.
std::vector<Bytes> wholeMessages(const Bytes& stream, std::size_t* used) {
    std::vector<Bytes> messages;
    std::size_t start = 0, at = 0;
    while (stream.size() - at >= packet::headerSize) {
        std::size_t length = static_cast<std::size_t>(stream[at + 2] << 8 | stream[at + 3]);
        // Unlike unframe, a bad or cut header ends the scan quietly, because a stream read in
        // pieces may simply be incomplete.
        if (length < packet::headerSize || length > stream.size() - at)
            break;
        bool last = stream[at + 1] & packet::statusEndOfMessage;
        at += length;
        if (last) {
            messages.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(start),
                                  stream.begin() + static_cast<std::ptrdiff_t>(at));
            start = at;
        }
    }
    if (used)
        *used = start;
    return messages;
}

Bytes nvarcharParam(const std::string& text) {
    Bytes b{0xE7, 0x40, 0x1F, 0x09, 0x04, 0xD0, 0x00, 0x34};
    Bytes t = toUtf16le(text);
    putU16(b, static_cast<std::uint16_t>(t.size()));
    putBytes(b, t);
    return b;
}

// The cast to unsigned char keeps std::isalnum defined for bytes above 127. For example, "a b-c"
// becomes "a_b_c".
std::string caseName(const std::string& what) {
    std::string name = what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

} // namespace standin::tds::test
