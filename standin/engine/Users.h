#pragma once
// The SQL logins of a data folder: one line per login, "name:iterations:salt:hash" with salt
// and hash in hex, the hash being PBKDF2-HMAC-SHA-256 of the password. No password is stored.

#include <filesystem>
#include <string>

namespace standin {

// Adds the login, or gives an existing one (same name, any case) the new password.
// Throws std::runtime_error for a name that is not letters, digits and '_' or an empty password.
void addUser(const std::filesystem::path& dataDir, const std::string& name,
             const std::string& password);

} // namespace standin
