#pragma once
// What a connection shares with the statements made on it: its handle, and the owners of the
// statement handles still allocated on it, which free them before the connection closes.

#include <sql.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::odbc {

class statementHandle;

struct connectionState {
    SQLHDBC handle = SQL_NULL_HDBC;
    bool connected = false;

    void enlist(statementHandle* owner) {
        std::lock_guard lock(ownersGuard);
        owners.push_back(owner);
    }
    void delist(statementHandle* owner) noexcept {
        std::lock_guard lock(ownersGuard);
        owners.erase(std::remove(owners.begin(), owners.end(), owner), owners.end());
    }
    // Every owner frees its handle; the owners stay, holding none.
    void freeStatements() noexcept;

    connectionState() = default;
    connectionState(const connectionState&) = delete;
    connectionState& operator=(const connectionState&) = delete;
    // Every statement holds its connection's state: none is left when it goes.
    ~connectionState() {
        if (connected)
            SQLDisconnect(handle);
        if (handle != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, handle);
    }

private:
    std::mutex ownersGuard;
    std::vector<statementHandle*> owners;
};

} // namespace platform::odbc
