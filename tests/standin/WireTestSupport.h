#pragma once
// Test helpers for the wire layer: a transport into memory, the client's side of the framing,
// a decoder of the response tokens, and builders of the client's messages.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ByteWriter.h"
#include "Transport.h"

namespace standin::tds::test {

// Keeps what is sent; reports a cancel once `cancelAfterSends` sends have happened.
class MemoryTransport : public Transport {
public:
    void send(std::span<const std::uint8_t> bytes) override;
    bool cancelRequested() override { return sends >= cancelAfterSends; }

    Bytes wire;
    std::size_t sends = 0;
    std::size_t cancelAfterSends = SIZE_MAX;
};

struct Unframed {
    Bytes payload;
    std::vector<std::uint16_t> packetLengths;
    bool endOfMessageOnLastOnly = true;
    std::uint8_t type = 0;
};
// Joins the packets of one message; fails the test on a malformed header.
Unframed unframe(const Bytes& wire);

struct Token {
    std::uint8_t type = 0;
    std::uint16_t status = 0; // DONE kinds
    std::uint64_t count = 0;  // DONE kinds
    std::int32_t number = 0;  // ERROR/INFO number, RETURNSTATUS value
    std::uint8_t state = 0, severity = 0;
    std::string text;      // ERROR/INFO message, LOGINACK program, ENVCHANGE new value
    std::string procedure; // ERROR/INFO
    std::int32_t line = 0;
    std::vector<std::uint8_t> columnTypes;    // COLMETADATA
    std::vector<std::string> columnNames;     // COLMETADATA
    std::vector<std::optional<Bytes>> values; // ROW: each value's data bytes
};
// Decodes a whole response; throws std::runtime_error on anything it does not understand.
std::vector<Token> decodeTokens(const Bytes& payload);
// The token types in order, for compact checks.
std::vector<std::uint8_t> tokenTypes(const std::vector<Token>& tokens);

struct LoginFields {
    std::uint32_t tdsVersion = 0x74000004;
    std::uint32_t packetSize = 4096;
    bool integrated = false;
    std::string user = "alice", password = "s3cret", database = "TESSALY", host = "box",
                app = "test";
    Bytes sspi;
};
Bytes buildLogin7(const LoginFields& f);
Bytes buildPrelogin(std::uint8_t encryption);
// Packets of one client message.
Bytes frame(std::uint8_t type, const Bytes& payload, std::size_t packetSize = 4096);
// The request headers every batch and RPC begin with (a transaction descriptor header).
Bytes allHeaders();
// A SQL batch message: the headers, then the text in UTF-16.
Bytes sqlBatch(const std::string& sql);
// An RPC message calling a well-known procedure (10: sp_executesql) with unnamed parameters,
// each given as type info and value.
Bytes rpcCall(std::uint16_t procId, const std::vector<Bytes>& params);
// The whole messages at the start of a byte stream, each as its packets; *used: their length.
// Stops at the first packet that is cut off or cannot be one.
std::vector<Bytes> wholeMessages(const Bytes& stream, std::size_t* used = nullptr);
// Type info and value of an NVARCHAR parameter, as the driver sends it.
Bytes nvarcharParam(const std::string& text);
// A description turned into a test name (letters, digits and '_').
std::string caseName(const std::string& what);

} // namespace standin::tds::test
