#pragma once
// The pre-login exchange: the client's options in, the server's answer out. The server offers
// no encryption.

#include <cstdint>
#include <optional>
#include <span>

#include "ByteWriter.h"

namespace standin::tds {

namespace encryption {
constexpr std::uint8_t off = 0;
constexpr std::uint8_t on = 1;
constexpr std::uint8_t notSupported = 2;
constexpr std::uint8_t required = 3;
} // namespace encryption

struct PreloginRequest {
    std::optional<std::uint8_t> encryption;
    // True when the client will not go on without encryption.
    bool requiresEncryption() const {
        return encryption && (*encryption & 0x0F) != encryption::off &&
               (*encryption & 0x0F) != encryption::notSupported;
    }
};

// Throws WireError on a malformed option table.
PreloginRequest parsePrelogin(std::span<const std::uint8_t> payload);
Bytes preloginResponse();

} // namespace standin::tds
