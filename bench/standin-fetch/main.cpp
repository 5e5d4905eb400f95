// Fetching 100,000 rows of five NVARCHAR columns through unixODBC + FreeTDS from the stand-in,
// against the same SELECT run directly on the SQLite file behind it, in one run.
// Prints rows per second of each and their ratio (goal: the stand-in at most 3x SQLite alone).

#include "StandinFixture.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Both fetch paths must return exactly this many rows or the round throws, and the script below
// counts to it as well.
constexpr int rowCount = 100000;
constexpr int rounds = 3;
// Both paths run this same text, so they read the same rows and the same five columns.
const char* query = "SELECT A, B, C, D, E FROM BENCH";

std::string tableSql() {
    return "CREATE TABLE BENCH (A NVARCHAR(40), B NVARCHAR(40), C NVARCHAR(40), "
           "D NVARCHAR(40), E NVARCHAR(40));\n"
           "INSERT INTO BENCH WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
           "WHERE I < " +
           std::to_string(rowCount) +
           ") "
           "SELECT 'alpha ' || I, 'beta ' || (I * 7), 'gamma ├ ' || (I % 100), "
           "'delta ' || hex(I), 'epsilon ¬ ' || (I * 13) FROM N;";
}

using Clock = std::chrono::steady_clock;

// Returns on SQL_SUCCESS and SQL_SUCCESS_WITH_INFO. Anything else throws with the SQLSTATE and
// message of the first diagnostic record.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(rc))
        return;
    // The SQLSTATE is five characters, so six bytes leave room for its terminator. Zeroed buffers
    // give empty texts if no record is found.
    SQLCHAR state[6] = {}, text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length);
    throw std::runtime_error(std::string(what) + ": [" + (char*)state + "] " + (char*)text);
}

// Rows per second through the driver: UTF-16 into bound buffers, row by row.
double fetchThroughOdbc(const std::string& connectionString) {
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC requires the version to be set on the environment before a connection handle is
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    check(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, nullptr, 0,
                           nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, "connect");
    // Keeps the highest rate over the rounds, so a slow first round, with caches still cold, does
    // not set the result.
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        SQLHSTMT stmt = nullptr;
        // Each round gets a fresh statement with fresh bindings, and frees it at the end of the
        // round.
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        // Each buffer holds 64 UTF-16 units. The longest generated value, such as 'epsilon ¬
        // 1299987', fits with room for its terminator.
        SQLWCHAR buffers[5][64];
        SQLLEN lengths[5];
        for (int c = 0; c < 5; ++c)
            SQLBindCol(stmt, SQLUSMALLINT(c + 1), SQL_C_WCHAR, buffers[c], sizeof buffers[c],
                       &lengths[c]);
        // The timed span covers execution and every fetch, but not the handle allocation or the
        // column binding.
        auto start = Clock::now();
        check(SQLExecDirect(stmt, (SQLCHAR*)query, SQL_NTS), SQL_HANDLE_STMT, stmt, "execute");
        long rows = 0;
        SQLRETURN rc;
        // SQLFetch fills the five bound buffers for each row. SQL_NO_DATA ends the loop as the
        // normal end of the result.
        while (SQL_SUCCEEDED(rc = SQLFetch(stmt)))
            ++rows;
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Any end other than SQL_NO_DATA is a fetch error and throws, after the time is taken.
        if (rc != SQL_NO_DATA)
            check(rc, SQL_HANDLE_STMT, stmt, "fetch");
        // A short result would inflate the rate, so it fails the run instead.
        if (rows != rowCount)
            throw std::runtime_error("ODBC fetched " + std::to_string(rows) + " rows");
        // For example, 100000 rows in 0.25 s gives 400000 rows/s.
        best = std::max(best, rows / seconds);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return best;
}

// Rows per second from SQLite itself, also as UTF-16 copied into buffers.
double fetchFromSqlite(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.string());
    sqlite3_busy_timeout(db, 5000);
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        char16_t buffers[5][64];
        // Timing starts before prepare, to match the ODBC side, where execution is inside the
        // timed span.
        auto start = Clock::now();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
        long rows = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < 5; ++c) {
                // sqlite3_column_text16 converts the stored text to UTF-16. Calling
                // sqlite3_column_bytes16 after it gives the byte length of that converted form.
                auto text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, c));
                auto bytes = std::size_t(sqlite3_column_bytes16(stmt, c));
                // Bytes over two gives UTF-16 units, capped at 63 like the 64-unit ODBC buffers
                // less a terminator. For example, 'alpha 42' is 16 bytes, so 8 units are copied.
                std::copy_n(text, std::min<std::size_t>(bytes / 2, 63), buffers[c]);
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        // Any step result other than SQLITE_DONE ends the run with SQLite's message.
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (rows != rowCount)
            throw std::runtime_error("SQLite gave " + std::to_string(rows) + " rows");
        best = std::max(best, rows / seconds);
        (void)buffers;
    }
    sqlite3_close_v2(db);
    return best;
}

} // namespace

int main() {
    try {
        // The server lives until the try block ends. Both measurements run against it and against
        // the SQLite file in its directory.
        tessaly::test::StandinServer server(tableSql(), false);
        double standin = fetchThroughOdbc(server.connectionString());
        double sqlite = fetchFromSqlite(server.dir() / "TESSALY.sqlite");
        std::printf("rows: %d x 5 NVARCHAR columns, best of %d rounds\n", rowCount, rounds);
        std::printf("stand-in via unixODBC + FreeTDS: %12.0f rows/s\n", standin);
        std::printf("SQLite directly:                 %12.0f rows/s\n", sqlite);
        std::printf("ratio (SQLite / stand-in):       %12.2f  (goal: <= 3)\n", sqlite / standin);
        return 0;
    } catch (const std::exception& e) {
        // Every failure, including a wrong row count, ends the run with status 1.
        std::fprintf(stderr, "standin-fetch: %s\n", e.what());
        return 1;
    }
}
