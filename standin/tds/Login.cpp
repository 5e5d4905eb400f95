/*
 * Decodes a LOGIN7 message. The fixed part is read in wire order with a ByteReader, the message is
 * cut to its declared length, and each variable field is then taken from its offset and length
 * pair. Name lengths count UTF-16 characters, while the integrated-login token's length counts
 * bytes.
 */
#include "Login.h"

#include "ByteReader.h"
#include "Text.h"
#include "WireError.h"

namespace standin::tds {
namespace {

constexpr std::size_t fixedPartSize = 94; // up to and including the SSPI long length
constexpr std::size_t maxNameChars = 128;
constexpr std::size_t maxSspiBytes = 65535;
constexpr std::uint8_t integratedSecurityFlag = 0x80; // in option flags 2

struct Field {
    std::uint16_t offset;
    std::uint16_t length;
};

Field readField(ByteReader& r) {
    Field f;
    f.offset = r.u16le();
    f.length = r.u16le();
    return f;
}

std::span<const std::uint8_t> fieldBytes(std::span<const std::uint8_t> msg, std::size_t offset,
                                         std::size_t bytes, const char* what) {
    if (bytes == 0)
        return {};
    // Fields must start past the fixed part. Writing the test as msg.size() - offset avoids
    // overflow in offset + bytes. An empty field passes whatever its offset.
    if (offset < fixedPartSize || offset > msg.size() || bytes > msg.size() - offset)
        throw WireError(std::string("login: ") + what + " lies outside the message");
    return msg.subspan(offset, bytes);
}

std::string text(std::span<const std::uint8_t> msg, Field f, const char* what) {
    if (f.length > maxNameChars)
        throw WireError(std::string("login: ") + what + " longer than " +
                        std::to_string(maxNameChars) + " characters");
    // A limit of 128 characters means at most 256 bytes.
    return utf16leToUtf8(fieldBytes(msg, f.offset, std::size_t{f.length} * 2, what));
}

} // namespace

std::uint8_t unscramblePasswordByte(std::uint8_t b) {
    b ^= 0xA5;
    // XOR comes before the swap here and after it in scramblePasswordByte, so the two undo each
    // other. For example, 0xB6 XOR 0xA5 gives 0x13, and the swap gives 0x31.
    return static_cast<std::uint8_t>(b << 4 | b >> 4);
}

std::uint8_t scramblePasswordByte(std::uint8_t b) {
    b = static_cast<std::uint8_t>(b << 4 | b >> 4);
    return b ^ 0xA5;
}

LoginRequest parseLogin7(std::span<const std::uint8_t> msg) {
    ByteReader r(msg);
    std::uint32_t declared = r.u32le();
    // Bytes past the declared length are ignored from here on.
    if (declared < fixedPartSize || declared > msg.size())
        throw WireError("login: declared length " + std::to_string(declared) +
                        " does not match the message of " + std::to_string(msg.size()) + " bytes");
    msg = msg.first(declared);
    if (msg.size() < fixedPartSize)
        throw WireError("login: message too short");

    LoginRequest login;
    login.tdsVersion = r.u32le();
    login.packetSize = r.u32le();
    r.skip(4 + 4 + 4); // client program version, process id, connection id
    r.u8();            // option flags 1
    std::uint8_t flags2 = r.u8();
    login.integratedSecurity = flags2 & integratedSecurityFlag;
    r.u8();    // type flags
    r.u8();    // option flags 3
    r.skip(8); // time zone, locale id

    // These reads must follow the wire order exactly, since every field is read positionally.
    Field host = readField(r), user = readField(r), password = readField(r), app = readField(r),
          server = readField(r);
    readField(r); // feature extension, unused
    Field library = readField(r), language = readField(r), database = readField(r);
    r.skip(6); // client id (MAC address)
    Field sspi = readField(r);
    readField(r); // database file to attach
    readField(r); // new password
    std::uint32_t sspiLong = r.u32le();

    // Text is decoded only after the fixed part is fully read. Each field throws WireError if it
    // is too long or out of range.
    login.hostName = text(msg, host, "host name");
    login.userName = text(msg, user, "user name");
    login.appName = text(msg, app, "application name");
    login.serverName = text(msg, server, "server name");
    login.clientInterface = text(msg, library, "client library name");
    login.language = text(msg, language, "language");
    login.database = text(msg, database, "database");

    if (password.length > maxNameChars)
        throw WireError("login: password too long");
    auto scrambled = fieldBytes(msg, password.offset, std::size_t{password.length} * 2, "password");
    std::vector<std::uint8_t> clear(scrambled.size());
    for (std::size_t k = 0; k < scrambled.size(); ++k)
        clear[k] = unscramblePasswordByte(scrambled[k]);
    login.password = utf16leToUtf8(clear);

    // A short length of 0xFFFF means the 32-bit length read earlier holds the real size.
    std::size_t sspiBytes = sspi.length == 0xFFFF ? sspiLong : sspi.length;
    if (sspiBytes > maxSspiBytes)
        throw WireError("login: integrated-login token too long");
    auto token = fieldBytes(msg, sspi.offset, sspiBytes, "integrated-login token");
    login.sspi.assign(token.begin(), token.end());
    return login;
}

} // namespace standin::tds
