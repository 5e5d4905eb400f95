/*
 * Gives the tests one ODBC connection made through the driver manager and runs statements on it
 * with the wide API. The constructor allocates the environment and connection handles and
 * connects. Statements come from newStatement, or are made and freed inside query and rowCounts on
 * success and on exception alike. Results are read column by column as SQL_C_WCHAR text and turned
 * into UTF-8, with a NULL becoming an empty Cell. Any call that does not succeed goes through
 * check, which gathers every diagnostic record of the failing handle into an OdbcFailure.
 */
#include "OdbcClient.h"

#include "ByteWriter.h"
#include "Text.h"

namespace standin::tds::test {

// The base class is built before the diagnostics member, so the lambda still reads d before it is
// moved. Each record adds one indented line: "connect" with one record (HY000, 0, "m") gives
// "connect", a line break, then "  [HY000] (0) m".
OdbcFailure::OdbcFailure(const std::string& what, std::vector<Diagnostic> d)
    : std::runtime_error([&] {
          std::string text = what;
          for (const auto& x : d)
              text += "\n  [" + x.state + "] (" + std::to_string(x.native) + ") " + x.message;
          return text;
      }()),
      diagnostics(std::move(d)) {}

// One slot more than the code units, zero-filled, so the result ends in a terminator and can be
// passed with SQL_NTS. Each unit is its low byte plus its high byte shifted up.
std::vector<SQLWCHAR> wide(const std::string& utf8) {
    Bytes b = toUtf16le(utf8);
    std::vector<SQLWCHAR> out(b.size() / 2 + 1, 0);
    for (std::size_t k = 0; k < b.size() / 2; ++k)
        out[k] = static_cast<SQLWCHAR>(b[2 * k] | b[2 * k + 1] << 8);
    return out;
}

// Reads exactly units code units and needs no terminator; each unit is split into its low byte,
// then its high byte, before the UTF-16LE conversion.
std::string narrow(const SQLWCHAR* text, std::size_t units) {
    Bytes b;
    b.reserve(units * 2);
    for (std::size_t k = 0; k < units; ++k) {
        b.push_back(static_cast<std::uint8_t>(text[k]));
        b.push_back(static_cast<std::uint8_t>(text[k] >> 8));
    }
    return utf16leToUtf8(b);
}

std::vector<Diagnostic> OdbcClient::diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<Diagnostic> out;
    // Records are numbered from 1. The loop ends at the first call that does not succeed, which
    // also covers a handle with no records.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message,
                                      SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // The state is always five characters. length can exceed the buffer when the message was
        // cut, so it is clamped to 2047 units, one less than the buffer.
        out.push_back({narrow(state, 5), native,
                       narrow(message, std::min<std::size_t>(length, std::size(message) - 1))});
    }
    return out;
}

void OdbcClient::check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                       const std::string& what) {
    // SQL_SUCCEEDED also accepts SQL_SUCCESS_WITH_INFO, so warnings pass without a throw.
    if (!SQL_SUCCEEDED(rc))
        throw OdbcFailure(what + " failed", diagnostics(handleType, handle));
}

OdbcClient::OdbcClient(const std::string& connectionString) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    // The ODBC version has to be set on the environment before a connection handle is allocated
    // from it.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    auto text = wide(connectionString);
    SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr,
                                     SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // Diagnostics are read before the handles are freed, since freeing discards them. The
        // destructor does not run for a constructor that throws, so the handles are freed here.
        auto d = diagnostics(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        throw OdbcFailure("connect", std::move(d));
    }
}

OdbcClient::~OdbcClient() {
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

SQLHSTMT OdbcClient::newStatement() {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // An allocation failure is reported from the connection handle, because the statement handle
    // does not exist yet.
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_HANDLE_DBC, dbc_, "statement");
    return stmt;
}

void OdbcClient::execute(SQLHSTMT stmt, const std::string& sql) {
    auto text = wide(sql);
    SQLRETURN rc = SQLExecDirectW(stmt, text.data(), SQL_NTS);
    // SQL_NO_DATA, which a searched UPDATE or DELETE that touches no rows returns, is not a
    // failure. On failure the SQL text itself names the step.
    if (rc != SQL_NO_DATA)
        check(rc, SQL_HANDLE_STMT, stmt, sql);
}

std::vector<ColumnInfo> OdbcClient::describe(SQLHSTMT stmt) {
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, "SQLNumResultCols");
    std::vector<ColumnInfo> out;
    for (SQLUSMALLINT k = 1; k <= count; ++k) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, nullable = 0;
        ColumnInfo c;
        check(SQLDescribeColW(stmt, k, name, 256, &nameLength, &c.type, &c.size, &c.digits,
                              &nullable),
              SQL_HANDLE_STMT, stmt, "SQLDescribeCol");
        c.name = narrow(name, static_cast<std::size_t>(nameLength));
        out.push_back(c);
    }
    return out;
}

Rows OdbcClient::fetchAll(SQLHSTMT stmt, std::size_t limit) {
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, "SQLNumResultCols");
    Rows rows;
    // With no result columns (a statement such as INSERT) nothing is fetched. limit stops the loop
    // early and leaves the remaining rows on the cursor.
    while (count > 0 && rows.size() < limit) {
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
        std::vector<Cell> row;
        for (SQLUSMALLINT k = 1; k <= count; ++k) {
            std::vector<SQLWCHAR> text;
            SQLWCHAR chunk[1024];
            SQLLEN indicator = 0;
            bool null = false;
            // A long value comes in pieces: SQL_SUCCESS_WITH_INFO means the chunk was cut and more
            // follows, and SQL_SUCCESS ends the value.
            for (;;) {
                rc = SQLGetData(stmt, k, SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
                if (rc == SQL_NO_DATA)
                    break;
                check(rc, SQL_HANDLE_STMT, stmt, "SQLGetData");
                if (indicator == SQL_NULL_DATA) {
                    null = true;
                    break;
                }
                // A full chunk holds 1023 units plus the terminator. A 3000-character value gives
                // indicators of 6000, 3954 and 1908 bytes. The first two are at least the
                // 2048-byte buffer and yield 1023 units each, the last yields 954, for a total of
                // 3000.
                std::size_t units = indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof chunk)
                                        ? std::size(chunk) - 1
                                        : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
                text.insert(text.end(), chunk, chunk + units);
                if (rc == SQL_SUCCESS)
                    break;
            }
            row.push_back(null ? Cell{} : Cell{narrow(text.data(), text.size())});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Only the first result set is read; freeing the statement drops anything after it.
Rows OdbcClient::query(const std::string& sql) {
    SQLHSTMT stmt = newStatement();
    try {
        execute(stmt, sql);
        Rows rows = fetchAll(stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows;
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        throw;
    }
}

std::vector<long> OdbcClient::rowCounts(const std::string& sql) {
    SQLHSTMT stmt = newStatement();
    std::vector<long> counts;
    try {
        execute(stmt, sql);
        SQLRETURN rc;
        // One count per result, including the first; SQLRowCount gives -1 where the driver has no
        // count.
        do {
            SQLLEN count = 0;
            check(SQLRowCount(stmt, &count), SQL_HANDLE_STMT, stmt, "SQLRowCount");
            counts.push_back(static_cast<long>(count));
            rc = SQLMoreResults(stmt);
            if (rc != SQL_NO_DATA)
                check(rc, SQL_HANDLE_STMT, stmt, "SQLMoreResults");
        } while (rc != SQL_NO_DATA);
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        throw;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return counts;
}

} // namespace standin::tds::test
