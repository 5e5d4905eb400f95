/*
 * Serializes response tokens into a byte buffer, one function per token. Variable-length tokens
 * start with a token byte and a 2-byte placeholder from openLength, then write their fields with
 * the shared put helpers, and closeLength patches in the body's byte count. DONE, RETURNSTATUS,
 * RETURNVALUE and SSPI write fixed fields or their own length instead. Each function only appends,
 * so calls made in order build one response.
 */
#include "TokenWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "WireTypes.h"

namespace standin::tds {
namespace {

// Reserves a 2-byte length after the token byte; the returned mark is closed by closeLength.
std::size_t openLength(Bytes& out, std::uint8_t tokenByte) {
    putU8(out, tokenByte);
    std::size_t mark = out.size();
    putU16(out, 0);
    return mark;
}

void closeLength(Bytes& out, std::size_t mark) {
    // The length counts only the body after the two length bytes: with the token byte at 0 and
    // mark 1, a body ending at size 13 gives 13 - 1 - 2 = 10.
    patchU16(out, mark, static_cast<std::uint16_t>(out.size() - mark - 2));
}

// LOGINACK's version numbers go big-endian, unlike every other number.
void putU32BigEndian(Bytes& out, std::uint32_t v) {
    // The shifts 24, 16, 8 and 0 take the most significant byte first, so tdsVersion74,
    // 0x74000004, goes out as 74 00 00 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        putU8(out, static_cast<std::uint8_t>(v >> shift));
}

} // namespace

void putLoginAck(Bytes& out, std::uint32_t tdsVersion, std::string_view programName,
                 std::uint32_t programVersion) {
    std::size_t mark = openLength(out, token::loginAck);
    putU8(out, 1); // the client speaks T-SQL
    putU32BigEndian(out, tdsVersion);
    putBVarChar(out, programName);
    putU32BigEndian(out, programVersion);
    closeLength(out, mark);
}

void putEnvChange(Bytes& out, std::uint8_t type, std::string_view newValue,
                  std::string_view oldValue) {
    std::size_t mark = openLength(out, token::envChange);
    putU8(out, type);
    putBVarChar(out, newValue);
    putBVarChar(out, oldValue);
    closeLength(out, mark);
}

void putCollationChange(Bytes& out) {
    std::size_t mark = openLength(out, token::envChange);
    putU8(out, envchange::collation);
    // The new value is the 5-byte collation with its 1-byte length; the zero written after it is
    // an empty old value.
    putU8(out, sizeof serverCollation);
    putBytes(out, serverCollation);
    putU8(out, 0);
    closeLength(out, mark);
}

void putMessage(Bytes& out, const Message& message, std::string_view serverName) {
    std::size_t mark = openLength(out, message.severity >= 11 ? token::error : token::info);
    putU32(out, static_cast<std::uint32_t>(message.number));
    // State and severity are clamped rather than wrapped, so 300 goes out as 255 and -1 as 0;
    // severity 10 made an INFO token above, 11 an ERROR.
    putU8(out, static_cast<std::uint8_t>(std::clamp(message.state, 0, 255)));
    putU8(out, static_cast<std::uint8_t>(std::clamp(message.severity, 0, 255)));
    // the token's own length is 16 bits: long texts are cut to fit with room to spare
    putUsVarChar(out, std::string_view(message.text).substr(0, 8000));
    putBVarChar(out, serverName);
    putBVarChar(out, message.procedure);
    putU32(out, static_cast<std::uint32_t>(message.line));
    closeLength(out, mark);
}

void putDone(Bytes& out, std::uint8_t doneToken, std::uint16_t status,
             std::optional<std::int64_t> count, std::uint16_t currentCommand) {
    putU8(out, doneToken);
    // The count bit is set only when a count is given; without one the 8-byte count field is still
    // written, as 0.
    putU16(out, count ? static_cast<std::uint16_t>(status | done::count) : status);
    putU16(out, currentCommand);
    putU64(out, static_cast<std::uint64_t>(count.value_or(0)));
}

void putReturnStatus(Bytes& out, std::int32_t status) {
    putU8(out, token::returnStatus);
    putU32(out, static_cast<std::uint32_t>(status));
}

void putReturnValue(Bytes& out, std::uint16_t ordinal, std::string_view name, std::int32_t value) {
    putU8(out, token::returnValue);
    putU16(out, ordinal);
    putBVarChar(out, name);
    putU8(out, 0x01); // an output parameter
    putU32(out, 0);   // user type
    putU16(out, 0x0001);
    putTypeInfo(out, {wiretype::intN, 4});
    putU8(out, 4);
    putU32(out, static_cast<std::uint32_t>(value));
}

void putSspi(Bytes& out, std::span<const std::uint8_t> answer) {
    // The check comes before any byte is appended, so a rejected answer leaves out unchanged.
    if (answer.size() > maxSspiBytes)
        throw std::length_error("an SSPI answer of " + std::to_string(answer.size()) +
                                " bytes does not fit one token");
    putU8(out, token::sspi);
    putU16(out, static_cast<std::uint16_t>(answer.size()));
    putBytes(out, answer);
}

} // namespace standin::tds
