#pragma once
// What login passwords need of cryptography, from the system's crypto library (OpenSSL's
// libcrypto): PBKDF2-HMAC-SHA-256, a comparison that takes the same time wherever the bytes
// differ, and random bytes for salts.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace standin {

using Digest = std::array<std::uint8_t, 32>;

// PBKDF2-HMAC-SHA-256 giving one 32-byte block. Throws std::runtime_error when the library
// fails.
Digest pbkdf2Sha256(std::string_view password, std::span<const std::uint8_t> salt,
                    std::uint32_t iterations);

// True when both hold the same bytes; for equal sizes the time taken does not depend on where
// they differ.
bool sameBytesInConstantTime(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Fills out from the library's cryptographic random generator. Throws std::runtime_error when
// it cannot.
void fillRandom(std::span<std::uint8_t> out);

inline std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace standin
