/*
 * Wraps one connection handle: the constructor allocates it on the shared environment,
 * driverConnect opens it and disconnect closes it. The handle and its connected flag live in a
 * connectionState that the statements made on the connection also hold. That state, and with it
 * the final disconnect and free, lasts until the last of its holders goes.
 */
#include "odbcConnection.h"

#include "platform/odbc/connectionState.h"
#include "platform/odbc/environment.h"
#include "platform/odbc/nativeException.h"
#include "platform/odbc/wideText.h"

#include <sqlext.h>
#include <vector>

namespace platform {

using odbc::check;

odbcConnection::odbcConnection() : d_(std::make_shared<odbc::connectionState>()) {
    SQLHENV env = odbc::environment();
    // A failed allocation is reported against the environment handle, since no connection handle
    // exists yet to carry its diagnostics.
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &d_->handle), "SQLAllocHandle", SQL_HANDLE_ENV, env);
}

odbcConnection::~odbcConnection() = default;

std::optional<QString> odbcConnection::driverConnect(tODBCINSTWND* window,
                                                     const QString& connectionString,
                                                     std::uint16_t completion) {
    std::vector<SQLWCHAR> completed(completedStringCapacity, 0);
    SQLSMALLINT completedLength = 0;
    const SQLRETURN rc = check(
        SQLDriverConnectW(d_->handle, reinterpret_cast<SQLHWND>(window),
                          odbc::toWide(connectionString), SQL_NTS, completed.data(),
                          static_cast<SQLSMALLINT>(completed.size()), &completedLength, completion),
        "SQLDriverConnect", SQL_HANDLE_DBC, d_->handle);
    if (rc == SQL_NO_DATA)
        return std::nullopt;
    d_->connected = true;

    // A length of 1024 or more means the string was cut. With 1500 characters the exception gives
    // 1024 allocated and 1501 needed.
    if (completedLength >= completedStringCapacity) {
        // The connection is open but its completed string was cut: close it again, so that
        // a later attempt starts from a closed connection.
        SQLDisconnect(d_->handle);
        d_->connected = false;
        throw platform::exception(
            odbc::bufferTooSmallDescription,
            {{QStringLiteral("AllocatedBufferSize"), QString::number(completedStringCapacity)},
             {QStringLiteral("NeededBufferSize"), QString::number(completedLength + 1)}});
    }
    // The length is kept at zero or more because a negative length would make fromWide read up to
    // a terminator.
    return odbc::fromWide(completed.data(), std::max<SQLSMALLINT>(completedLength, 0));
}

void odbcConnection::disconnect() {
    // The statements go first, so their handles are freed before the connection closes. If
    // SQLDisconnect then raises, the statements stay freed and connected stays true.
    d_->freeStatements();
    check(SQLDisconnect(d_->handle), "SQLDisconnect", SQL_HANDLE_DBC, d_->handle);
    d_->connected = false;
}

bool odbcConnection::isConnected() const {
    return d_->connected;
}

} // namespace platform
