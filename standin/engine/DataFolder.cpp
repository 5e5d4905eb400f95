/*
 * Maps client-supplied database and login names onto files in the data folder. Every database name
 * passes isValidName before a path is built from it. findDatabase tries the exact NAME.sqlite
 * first and then scans the folder without regard to case. defaultDatabase reads a one-line file
 * and falls back to master.
 */
#include "DataFolder.h"

#include "Engine.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace standin {

// Accepts 1 to 128 characters, each a letter, digit or '_', so no separator or '.' can reach a
// path.
bool isValidName(std::string_view name) {
    if (name.empty() || name.size() > 128)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::filesystem::path databaseFile(const std::filesystem::path& dataDir, std::string_view name) {
    return dataDir / (std::string(name) + ".sqlite");
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The error_code overloads turn a missing or unreadable folder into "no match" rather than an
// exception. On a case-sensitive file system, asking for "Rules" when only rules.sqlite exists
// fails the exact probe, and the scan returns that file with the name "rules".
std::optional<FoundDatabase> findDatabase(const std::filesystem::path& dataDir,
                                          std::string_view name) {
    if (!isValidName(name))
        return std::nullopt;
    std::error_code ec;
    auto exact = databaseFile(dataDir, name);
    if (std::filesystem::is_regular_file(exact, ec))
        return FoundDatabase{exact, std::string(name)};
    for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec)) {
        const auto& file = entry.path();
        if (file.extension() == ".sqlite" && equalsIgnoringCase(file.stem().string(), name) &&
            entry.is_regular_file(ec))
            return FoundDatabase{file, file.stem().string()};
    }
    return std::nullopt;
}

std::filesystem::path usersFile(const std::filesystem::path& dataDir) {
    return dataDir / "users";
}

std::filesystem::path defaultDatabaseFile(const std::filesystem::path& dataDir) {
    return dataDir / "default-database";
}

// A missing file, an empty first line or an invalid name all give "master".
std::string defaultDatabase(const std::filesystem::path& dataDir) {
    std::ifstream in(defaultDatabaseFile(dataDir));
    std::string name;
    if (in && std::getline(in, name) && isValidName(name))
        return name;
    return "master";
}

} // namespace standin
