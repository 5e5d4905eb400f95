#pragma once
// SHA-256, HMAC-SHA-256 and PBKDF2 over it: enough to keep login passwords salted and hashed.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace standin {

using Digest = std::array<std::uint8_t, 32>;

Digest sha256(std::span<const std::uint8_t> data);
Digest hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);
// PBKDF2-HMAC-SHA-256 giving one 32-byte block.
Digest pbkdf2Sha256(std::string_view password, std::span<const std::uint8_t> salt,
                    std::uint32_t iterations);

inline std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace standin
