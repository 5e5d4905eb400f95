#pragma once
// Setting up a data folder: databases built from SQL text and SQL logins.

#include "Users.h"

#include <filesystem>
#include <string>
#include <vector>

namespace standin {

// The batches of a script: lines holding only "GO" separate them, as in SQL Server's tools.
struct ScriptBatch {
    std::string text;
    int firstLine = 1;
};
std::vector<ScriptBatch> splitBatches(const std::string& script);

// Builds (or rebuilds) database `name` in the data folder from the script: each batch runs
// as a client's batch would, so procedures are defined with CREATE PROCEDURE batches.
// The database is built aside and only then takes the place of an older one of that name.
// The first database of a folder becomes its default database.
// Throws std::runtime_error naming the batch's line and the error.
void createDatabase(const std::filesystem::path& dataDir, const std::string& name,
                    const std::string& script);

} // namespace standin
