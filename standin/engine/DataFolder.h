#pragma once
// Where things live in the stand-in's data folder: one SQLite file per database
// (NAME.sqlite), the logins (users) and the name of the default database (default-database).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// Database and login names come from clients: letters, digits and '_' only, so that a name can
// never point outside the data folder.
bool isValidName(std::string_view name);

std::filesystem::path databaseFile(const std::filesystem::path& dataDir, std::string_view name);

// The file of the named database, matched without regard to case as SQL Server does, with the
// name as it was created; nothing when there is no such database.
struct FoundDatabase {
    std::filesystem::path file;
    std::string name;
};
std::optional<FoundDatabase> findDatabase(const std::filesystem::path& dataDir,
                                          std::string_view name);

std::filesystem::path usersFile(const std::filesystem::path& dataDir);
std::filesystem::path defaultDatabaseFile(const std::filesystem::path& dataDir);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace standin
