#pragma once
// The LOGIN7 message: every offset and length is checked against the message before use.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace standin::tds {

struct LoginRequest {
    std::uint32_t tdsVersion = 0;
    std::uint32_t packetSize = 0;
    bool integratedSecurity = false;
    std::string hostName;
    std::string userName;
    std::string password; // de-obfuscated
    std::string appName;
    std::string serverName;
    std::string clientInterface;
    std::string language;
    std::string database;
    std::vector<std::uint8_t> sspi; // the integrated-login token
};

// Throws WireError on anything malformed.
LoginRequest parseLogin7(std::span<const std::uint8_t> payload);

// The password field's obfuscation, both ways (each byte's halves swapped and XORed with 0xA5).
std::uint8_t unscramblePasswordByte(std::uint8_t b);
std::uint8_t scramblePasswordByte(std::uint8_t b);

} // namespace standin::tds
