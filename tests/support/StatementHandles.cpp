/*
 * Replaces SQLAllocHandle and SQLFreeHandle and passes each call on to the function that
 * driverManagers finds. A process-wide atomic count goes up for each statement handle that was
 * allocated successfully and down for each one freed successfully.
 */
#include "StatementHandles.h"

#include "OdbcCallsNext.h"

#include <sql.h>

#include <atomic>

namespace {
std::atomic<long> live{0};
} // namespace

long tessaly::test::liveStatementHandles() {
    return live.load();
}

TESSALY_ODBC_CALL SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
    using function = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    // The lookup runs once, on the first call; the static keeps later calls from searching again.
    static const function next = tessaly::test::driverManagers<function>("SQLAllocHandle");
    const SQLRETURN rc = next(type, input, output);
    if (type == SQL_HANDLE_STMT && SQL_SUCCEEDED(rc))
        ++live;
    return rc;
}

TESSALY_ODBC_CALL SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    using function = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE);
    static const function next = tessaly::test::driverManagers<function>("SQLFreeHandle");
    const SQLRETURN rc = next(type, handle);
    if (type == SQL_HANDLE_STMT && SQL_SUCCEEDED(rc))
        --live;
    return rc;
}
