#pragma once
// The Session on one SQLite connection: T-SQL's SET and EXEC handled here, every other
// statement run by SQLite as it stands.

#include "Engine.h"

#include <atomic>
#include <map>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace standin {

class SqliteInput;

class SqliteSession final : public Session {
public:
    // Takes ownership of db.
    SqliteSession(sqlite3* db, std::string database);
    ~SqliteSession() override;
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    const std::string& database() const override { return database_; }
    void runBatch(const std::string& sql, ResultSink& sink) override;
    void runProcedure(const std::string& name, const std::vector<Param>& params,
                      ResultSink& sink) override;
    void cancel() override;

    bool noCount() const { return noCount_; }

private:
    enum class Outcome { Done, Failed, Cancelled };
    enum class CallKind { Batch, Rpc };
    struct Scope;

    static int stopWhenCancelled(void* session);
    Outcome refuseStrayNul(std::string_view text, Scope& scope, ResultSink& sink);
    Outcome runStatements(std::string_view text, Scope& scope, ResultSink& sink);
    Outcome runSqlite(std::string_view text, const SqliteInput& input, std::size_t& pos,
                      Scope& scope, ResultSink& sink);
    Outcome runSet(std::string_view text, std::size_t& pos, Scope& scope, ResultSink& sink);
    Outcome runExec(std::string_view text, std::size_t& pos, Scope& scope, ResultSink& sink);
    Outcome callProcedure(const std::string& name, const std::vector<Param>& params, CallKind kind,
                          const Scope& caller, ResultSink& sink);
    Outcome runStatement(sqlite3_stmt* stmt, const Scope& scope, bool reportsCount,
                         const std::vector<Column>* fixedColumns, ResultSink& sink);
    // Reports the failure in scope: as a statement's, or for an RPC as its procedure's end.
    Outcome fail(Message message, const Scope& scope, ResultSink& sink,
                 CallKind kind = CallKind::Batch);

    sqlite3* db_;
    std::string database_;
    bool noCount_ = false;
    std::atomic<bool> cancelled_ = false;
};

// Busy timeout and the limits every connection gets.
void configureConnection(sqlite3* db);

} // namespace standin
