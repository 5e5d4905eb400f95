#pragma once
// What a connection shares with the statements made on it: its handle, and the statement
// handles still allocated, which are freed before the connection closes.

#include <sql.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform::odbc {

// Statement handles allocated and not yet released, in the whole process.
inline std::atomic<long> liveStatementHandles{0};

struct connectionState {
    SQLHDBC handle = SQL_NULL_HDBC;
    bool connected = false;

    std::mutex statementsGuard;
    std::vector<SQLHSTMT*> statements;

    void addStatement(SQLHSTMT* h) {
        std::lock_guard lock(statementsGuard);
        statements.push_back(h);
    }
    void removeStatement(SQLHSTMT* h) {
        std::lock_guard lock(statementsGuard);
        statements.erase(std::remove(statements.begin(), statements.end(), h), statements.end());
    }
    // Frees every statement still allocated; their owners then hold a null handle.
    void freeStatements() noexcept {
        std::lock_guard lock(statementsGuard);
        for (SQLHSTMT* h : statements) {
            if (*h != SQL_NULL_HSTMT && SQL_SUCCEEDED(SQLFreeHandle(SQL_HANDLE_STMT, *h)))
                --liveStatementHandles;
            *h = SQL_NULL_HSTMT;
        }
        statements.clear();
    }

    connectionState() = default;
    connectionState(const connectionState&) = delete;
    connectionState& operator=(const connectionState&) = delete;
    ~connectionState() {
        freeStatements();
        if (connected)
            SQLDisconnect(handle);
        if (handle != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, handle);
    }
};

} // namespace platform::odbc
