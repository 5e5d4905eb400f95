#include "Admin.h"

#include "DataFolder.h"
#include "Procedures.h"
#include "SqliteSession.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace standin {
namespace {

// Keeps the first error of a batch; everything else a script produces is dropped.
class ErrorCollector final : public ResultSink {
public:
    std::optional<Message> error;
    void columns(const std::vector<Column>&) override {}
    bool row(const std::vector<Value>&) override { return true; }
    void message(const Message& m) override {
        // Severity above 10 counts as an error, and later errors in the batch do not replace the
        // first.
        if (m.severity > 10 && !error)
            error = m;
    }
    void statementDone(std::optional<std::int64_t>, bool, bool) override {}
    void procedureDone(int, bool) override {}
};

// A separator is a line whose only whitespace-separated word is GO in any case. "  go  " splits,
// but "GO 5" and "GO;" do not.
bool isSeparator(const std::string& line) {
    std::istringstream in(line);
    std::string word, rest;
    in >> word;
    return equalsIgnoringCase(word, "GO") && !(in >> rest);
}

void removeDatabaseFiles(const std::filesystem::path& file) {
    // The empty suffix is the database file itself. filesystem::remove returns false for a file
    // that does not exist, so absent side files do not throw.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        auto path = file;
        path += suffix;
        std::filesystem::remove(path);
    }
}

} // namespace

std::vector<ScriptBatch> splitBatches(const std::string& script) {
    std::vector<ScriptBatch> batches;
    std::istringstream in(script);
    std::string line;
    ScriptBatch current;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (isSeparator(line)) {
            batches.push_back(std::move(current));
            // The GO line belongs to no batch, so the next batch starts on the line after it.
            current = ScriptBatch{{}, lineNumber + 1};
        } else {
            current.text += line + "\n";
        }
    }
    batches.push_back(std::move(current));
    // Whitespace-only batches are dropped, such as those between two GO lines or after a final GO.
    std::erase_if(batches, [](const ScriptBatch& b) {
        return b.text.find_first_not_of(" \t\r\n") == std::string::npos;
    });
    return batches;
}

void createDatabase(const std::filesystem::path& dataDir, const std::string& name,
                    const std::string& script) {
    if (!isValidName(name))
        throw std::runtime_error("a database name is letters, digits and '_': '" + name + "'");
    std::filesystem::create_directories(dataDir);
    auto target = databaseFile(dataDir, name);
    auto building = target;
    building += ".building";
    // Files left by an earlier interrupted build are removed so that the build starts from an
    // empty database.
    removeDatabaseFiles(building);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // The message is read before closing, because sqlite3_open_v2 can return a handle even
        // when it fails.
        std::string why = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot create " + building.string() + ": " + why);
    }
    configureConnection(db);
    char* why = nullptr;
    std::string setup = std::string("PRAGMA journal_mode=WAL; ") + procedureTableSql;
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &why) != SQLITE_OK) {
        std::string text = why ? why : "?";
        sqlite3_free(why);
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot set up " + building.string() + ": " + text);
    }
    std::optional<std::string> failure;
    {
        SqliteSession session(db, name);
        for (const auto& batch : splitBatches(script)) {
            ErrorCollector errors;
            session.runBatch(batch.text, errors);
            if (errors.error) {
                int line = batch.firstLine + errors.error->line - 1;
                failure = "line " + std::to_string(line) + ": error " +
                          std::to_string(errors.error->number) + ": " + errors.error->text;
                break;
            }
        }
    } // closing the last connection folds the WAL into the file
    if (failure) {
        removeDatabaseFiles(building);
        throw std::runtime_error(*failure);
    }
    // The older database and its side files are removed only after a successful build, so a failed
    // build leaves them untouched.
    removeDatabaseFiles(target);
    std::filesystem::rename(building, target);

    // Only a folder without a default file gets one, so later builds keep the first name.
    if (!std::filesystem::exists(defaultDatabaseFile(dataDir))) {
        std::ofstream out(defaultDatabaseFile(dataDir));
        out << name << '\n';
    }
}

} // namespace standin
