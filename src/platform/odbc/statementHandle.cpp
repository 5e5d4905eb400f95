/*
 * Ties each statement handle's life to its owner and to the connection's list of owners. Either
 * the owner or a closing connection frees the handle, and never both.
 */
#include "statementHandle.h"

#include "platform/odbc/connectionState.h"
#include "platform/odbc/nativeException.h"

namespace platform::odbc {

statementHandle::statementHandle(std::shared_ptr<connectionState> connection)
    : connection_(std::move(connection)) {
    SQLHDBC dbc = connection_->handle;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle_), "SQLAllocHandle", SQL_HANDLE_DBC, dbc);
    try {
        // If enlisting fails, the handle is freed here, since no destructor runs for an object
        // whose constructor throws.
        connection_->enlist(this);
    } catch (...) {
        release();
        throw;
    }
}

statementHandle::~statementHandle() {
    // Delisting first, under the connection's lock, keeps freeStatements from reaching an owner
    // that is going.
    connection_->delist(this);
    release();
}

void statementHandle::free(const QString* statementText) {
    check(SQLFreeHandle(SQL_HANDLE_STMT, handle_), "SQLFreeHandle", SQL_HANDLE_STMT, handle_,
          statementText);
    handle_ = SQL_NULL_HSTMT;
    connection_->delist(this);
}

void statementHandle::release() noexcept {
    if (handle_ != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    handle_ = SQL_NULL_HSTMT;
}

void connectionState::freeStatements() noexcept {
    std::lock_guard lock(ownersGuard);
    // Afterwards each owner holds SQL_NULL_HSTMT, so its own destructor frees nothing.
    for (statementHandle* owner : owners)
        owner->release();
    owners.clear();
}

} // namespace platform::odbc
