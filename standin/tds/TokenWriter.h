#pragma once
// One function per token of a response, each appending the token to a buffer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ByteWriter.h"
#include "engine/Engine.h"

namespace standin::tds {

namespace token {
constexpr std::uint8_t returnStatus = 0x79;
constexpr std::uint8_t returnValue = 0xAC;
constexpr std::uint8_t colMetadata = 0x81;
constexpr std::uint8_t error = 0xAA;
constexpr std::uint8_t info = 0xAB;
constexpr std::uint8_t loginAck = 0xAD;
constexpr std::uint8_t row = 0xD1;
constexpr std::uint8_t envChange = 0xE3;
constexpr std::uint8_t sspi = 0xED;
constexpr std::uint8_t done = 0xFD;
constexpr std::uint8_t doneProc = 0xFE;
constexpr std::uint8_t doneInProc = 0xFF;
} // namespace token

namespace done {
constexpr std::uint16_t final = 0x00;
constexpr std::uint16_t more = 0x01;
constexpr std::uint16_t error = 0x02;
constexpr std::uint16_t count = 0x10;
constexpr std::uint16_t attention = 0x20;
} // namespace done

namespace envchange {
constexpr std::uint8_t database = 1;
constexpr std::uint8_t language = 2;
constexpr std::uint8_t packetSize = 4;
constexpr std::uint8_t collation = 7;
} // namespace envchange

// The TDS version numbers as LOGINACK carries them.
constexpr std::uint32_t tdsVersion74 = 0x74000004;

void putLoginAck(Bytes& out, std::uint32_t tdsVersion, std::string_view programName,
                 std::uint32_t programVersion);
void putEnvChange(Bytes& out, std::uint8_t type, std::string_view newValue,
                  std::string_view oldValue);
void putCollationChange(Bytes& out);
// An ERROR token from severity 11 up, an INFO token below.
void putMessage(Bytes& out, const Message& message, std::string_view serverName);
void putDone(Bytes& out, std::uint8_t doneToken, std::uint16_t status,
             std::optional<std::int64_t> count, std::uint16_t currentCommand = 0);
void putReturnStatus(Bytes& out, std::int32_t status);
// An output parameter's value (an INT), as procedures return them.
void putReturnValue(Bytes& out, std::uint16_t ordinal, std::string_view name, std::int32_t value);
// The longest answer one SSPI token carries: its length is 16 bits.
constexpr std::size_t maxSspiBytes = 0xFFFF;
// The security layer's answer to an integrated login. A longer answer than one token carries
// throws std::length_error and writes nothing: cut short or split over several tokens, it would
// not be the answer the client's security layer reads.
void putSspi(Bytes& out, std::span<const std::uint8_t> answer);

} // namespace standin::tds
