#pragma once
// The SQL logins of a data folder: one line per login, "name:iterations:salt:hash" with salt
// and hash in hex, the hash being PBKDF2-HMAC-SHA-256 of the password. No password is stored.

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "PasswordHash.h"

namespace standin {

// Adds the login, or gives an existing one (same name, any case) the new password.
// Throws std::runtime_error for a name that is not letters, digits and '_' or an empty password.
// The file is written aside, readable by its owner only from the moment it exists, and then
// takes the place of the old one.
void addUser(const std::filesystem::path& dataDir, const std::string& name,
             const std::string& password);

// How a password becomes the hash stored for it (pbkdf2Sha256; tests count the calls).
using KeyDerivation = std::function<Digest(
    std::string_view password, std::span<const std::uint8_t> salt, std::uint32_t iterations)>;

// checkLogin (Engine.h) with its key derivation given. Every check derives one key, with the
// stored work factor, whether the login exists or not, so that the time a refusal takes does
// not tell which logins exist.
bool checkLogin(const std::filesystem::path& dataDir, const std::string& user,
                const std::string& password, const KeyDerivation& derive);

} // namespace standin
