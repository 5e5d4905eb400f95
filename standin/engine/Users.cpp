/*
 * Keeps the login file of a data folder. addUser hashes a new password with a random salt,
 * rewrites the file without any earlier line for that name (matched ignoring case), appends the
 * new line, and swaps the result in through an owner-only side file. checkLogin looks the name up
 * and runs the key derivation exactly once in every case, using a fixed entry when the name is
 * absent. When reading, a line that is not four colon-separated fields with a valid count and
 * valid hex is skipped; when rewriting, such a line is kept as it stands.
 */
#include "Users.h"

#include "DataFolder.h"
#include "Engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace standin {
namespace {

constexpr std::uint32_t hashIterations = 10000;
// parseLine rejects a larger count, so findUser skips that line and the login is looked up as if
// absent.
constexpr std::uint32_t maxIterations = 1000000; // a damaged file must not stall logins

// Writes two lowercase digits per byte, high half first: 0x5A gives "5a".
std::string toHex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Odd-length text fails. The end-pointer check rejects a pair such as "5g", where from_chars stops
// after one digit. Empty text yields an empty vector.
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

// std::getline yields no extra empty field after a trailing ':', so "a:1:00:…:" still counts as
// four fields. The hash must be exactly 32 bytes, which is 64 hex digits, and the count must be 1
// to maxIterations.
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

// What an unknown login is checked against: the same work as for a stored one, never a match.
const UserEntry& unknownUser() {
    // The hash is never compared, because checkLogin's `found &&` short-circuits. Only the
    // iteration count and salt matter, since they set how much work the derivation does.
    static const UserEntry entry{"", hashIterations, std::vector<std::uint8_t>(16, 0x5A),
                                 std::vector<std::uint8_t>(32, 0)};
    return entry;
}

// The first parsable line whose name matches ignoring case wins. A missing file fails at its first
// read and gives nullopt.
std::optional<UserEntry> findUser(const std::filesystem::path& dataDir, const std::string& user) {
    std::ifstream in(usersFile(dataDir));
    std::string line;
    while (std::getline(in, line)) {
        auto entry = parseLine(line);
        if (entry && equalsIgnoringCase(entry->name, user))
            return entry;
    }
    return std::nullopt;
}

// The message reads errno when called, so a caller that does other calls first must restore errno,
// as the write loop does around close.
[[noreturn]] void cannotWrite(const std::filesystem::path& file) {
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

// Writes file anew, readable and writable by its owner only from the moment it exists (whatever
// the umask), never through whatever was left at that name: a link there is replaced, not
// followed.
void writeOwnerOnly(const std::filesystem::path& file, std::string_view content) {
    // Removing first lets O_EXCL succeed. If anything reappears at the name before open, O_EXCL |
    // O_NOFOLLOW make open fail rather than reuse or follow it.
    std::filesystem::remove(file);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        cannotWrite(file);
    std::size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write is treated as failure so the loop cannot spin forever. errno is saved
        // because close may overwrite it.
        if (n <= 0) {
            int saved = errno;
            ::close(fd);
            errno = saved;
            cannotWrite(file);
        }
        written += static_cast<std::size_t>(n);
    }
    // fsync before close puts the content on disk before addUser's rename makes it the live file.
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        cannotWrite(file);
}

} // namespace

void addUser(const std::filesystem::path& dataDir, const std::string& name,
             const std::string& password) {
    if (!isValidName(name))
        throw std::runtime_error("a login name is letters, digits and '_' (at most 128): '" + name +
                                 "'");
    if (password.empty())
        throw std::runtime_error("the password is empty");
    // A fresh 16-byte salt for every call means re-adding the same password still stores a
    // different hash.
    std::uint8_t salt[16];
    fillRandom(salt);
    Digest hash = pbkdf2Sha256(password, salt, hashIterations);
    std::string newLine =
        name + ":" + std::to_string(hashIterations) + ":" + toHex(salt) + ":" + toHex(hash);

    std::string content;
    {
        std::ifstream in(usersFile(dataDir));
        std::string line;
        while (std::getline(in, line)) {
            auto entry = parseLine(line);
            // The old line for this name is dropped, whatever its case, and the new one is
            // appended at the end.
            if (!entry || !equalsIgnoringCase(entry->name, name))
                content += line + '\n';
        }
    }
    content += newLine + '\n';
    auto temp = usersFile(dataDir);
    temp += ".new";
    writeOwnerOnly(temp, content);
    // Rename replaces the old file in one step, so a reader sees either the whole old file or the
    // whole new one.
    std::filesystem::rename(temp, usersFile(dataDir));
}

bool checkLogin(const std::filesystem::path& dataDir, const std::string& user,
                const std::string& password, const KeyDerivation& derive) {
    std::optional<UserEntry> found = findUser(dataDir, user);
    // An unknown name still costs one derivation at hashIterations, the same work as a stored
    // default entry.
    const UserEntry& entry = found ? *found : unknownUser();
    Digest hash = derive(password, entry.salt, entry.iterations);
    return found && sameBytesInConstantTime(hash, entry.hash);
}

bool checkLogin(const std::filesystem::path& dataDir, const std::string& user,
                const std::string& password) {
    return checkLogin(dataDir, user, password, pbkdf2Sha256);
}

} // namespace standin
