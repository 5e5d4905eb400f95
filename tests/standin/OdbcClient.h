#pragma once
// A small ODBC client for the tests: one connection through the driver manager, statements run
// with the wide functions, every value read back as text (UTF-8) or NULL, and the driver's
// diagnostics as the client sees them.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace standin::tds::test {

struct Diagnostic {
    std::string state;
    long native = 0;
    std::string message;
};

class OdbcFailure : public std::runtime_error {
public:
    OdbcFailure(const std::string& what, std::vector<Diagnostic> diagnostics);
    std::vector<Diagnostic> diagnostics;
};

using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

struct ColumnInfo {
    std::string name;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
};

class OdbcClient {
public:
    explicit OdbcClient(const std::string& connectionString);
    ~OdbcClient();
    OdbcClient(const OdbcClient&) = delete;
    OdbcClient& operator=(const OdbcClient&) = delete;

    // Runs sql and reads the first result set whole. Throws OdbcFailure.
    Rows query(const std::string& sql);
    // Runs sql and gives each result's row count (SQLRowCount) until no result is left.
    std::vector<long> rowCounts(const std::string& sql);

    // A statement handle of this connection, freed by the caller with SQLFreeHandle.
    SQLHSTMT newStatement();
    SQLHDBC connection() const { return dbc_; }

    static std::vector<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
    static void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                      const std::string& what);
    static std::vector<ColumnInfo> describe(SQLHSTMT stmt);
    static Rows fetchAll(SQLHSTMT stmt, std::size_t limit = SIZE_MAX);
    static void execute(SQLHSTMT stmt, const std::string& sql);

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
};

std::vector<SQLWCHAR> wide(const std::string& utf8);
std::string narrow(const SQLWCHAR* text, std::size_t units);

} // namespace standin::tds::test
