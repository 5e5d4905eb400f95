#include "Users.h"

#include "DataFolder.h"
#include "Engine.h"
#include "Sha256.h"

#include <sys/random.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace standin {
namespace {

constexpr std::uint32_t hashIterations = 10000;
constexpr std::uint32_t maxIterations = 1000000; // a damaged file must not stall logins

std::string toHex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> fromHex(std::string_view hex) {
    if (hex.size() % 2)
        return std::nullopt;
    std::vector<std::uint8_t> out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto [p, ec] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, out[i], 16);
        if (ec != std::errc() || p != hex.data() + 2 * i + 2)
            return std::nullopt;
    }
    return out;
}

struct UserEntry {
    std::string name;
    std::uint32_t iterations = 0;
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> hash;
};

std::optional<UserEntry> parseLine(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ':'))
        fields.push_back(field);
    if (fields.size() != 4)
        return std::nullopt;
    UserEntry entry;
    entry.name = fields[0];
    auto [p, ec] =
        std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), entry.iterations);
    auto salt = fromHex(fields[2]);
    auto hash = fromHex(fields[3]);
    if (ec != std::errc() || entry.iterations == 0 || entry.iterations > maxIterations || !salt ||
        !hash || hash->size() != 32)
        return std::nullopt;
    entry.salt = *salt;
    entry.hash = *hash;
    return entry;
}

bool equalInConstantTime(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size())
        return false;
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= a[i] ^ b[i];
    return diff == 0;
}

} // namespace

void addUser(const std::filesystem::path& dataDir, const std::string& name,
             const std::string& password) {
    if (!isValidName(name))
        throw std::runtime_error("a login name is letters, digits and '_' (at most 128): '" + name +
                                 "'");
    if (password.empty())
        throw std::runtime_error("the password is empty");
    std::uint8_t salt[16];
    if (getrandom(salt, sizeof salt, 0) != sizeof salt)
        throw std::runtime_error("no random bytes for the salt");
    Digest hash = pbkdf2Sha256(password, salt, hashIterations);
    std::string newLine =
        name + ":" + std::to_string(hashIterations) + ":" + toHex(salt) + ":" + toHex(hash);

    std::vector<std::string> lines;
    {
        std::ifstream in(usersFile(dataDir));
        std::string line;
        while (std::getline(in, line)) {
            auto entry = parseLine(line);
            if (!entry || !equalsIgnoringCase(entry->name, name))
                lines.push_back(line);
        }
    }
    lines.push_back(newLine);
    auto temp = usersFile(dataDir);
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& line : lines)
            out << line << '\n';
        if (!out.flush())
            throw std::runtime_error("cannot write " + temp.string());
    }
    std::filesystem::permissions(temp, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    std::filesystem::rename(temp, usersFile(dataDir));
}

bool checkLogin(const std::filesystem::path& dataDir, const std::string& user,
                const std::string& password) {
    std::ifstream in(usersFile(dataDir));
    std::string line;
    while (std::getline(in, line)) {
        auto entry = parseLine(line);
        if (!entry || !equalsIgnoringCase(entry->name, user))
            continue;
        Digest hash = pbkdf2Sha256(password, entry->salt, entry->iterations);
        return equalInConstantTime(hash, entry->hash);
    }
    return false;
}

} // namespace standin
