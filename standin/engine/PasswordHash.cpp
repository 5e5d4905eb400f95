/*
 * Wraps libcrypto's PBKDF2, its constant-time comparison and its random generator. Each size is
 * checked to fit the int the library takes, and each library failure becomes std::runtime_error.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <stdexcept>

namespace standin {
namespace {

// The library's length parameters are int, so a larger size throws instead of being cut short.
int asInt(std::size_t n, const char* what) {
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error(std::string(what) + " too long for the crypto library");
    return static_cast<int>(n);
}

} // namespace

Digest pbkdf2Sha256(std::string_view password, std::span<const std::uint8_t> salt,
                    std::uint32_t iterations) {
    // The count must be 1 to INT_MAX because it is passed on as an int.
    if (iterations == 0 || iterations > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error("PBKDF2 iteration count out of range");
    Digest out;
    if (PKCS5_PBKDF2_HMAC(password.data(), asInt(password.size(), "password"), salt.data(),
                          asInt(salt.size(), "salt"), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(out.size()), out.data()) != 1)
        throw std::runtime_error("the crypto library could not derive the password hash");
    return out;
}

bool sameBytesInConstantTime(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // Unequal sizes return false at once; only equal-sized spans are compared in constant time.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void fillRandom(std::span<std::uint8_t> out) {
    if (RAND_bytes(out.data(), asInt(out.size(), "random request")) != 1)
        throw std::runtime_error("no random bytes from the crypto library");
}

} // namespace standin
