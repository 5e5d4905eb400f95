#include "environment.h"

#include "platform/odbc/nativeException.h"

#include <sqlext.h>

namespace platform::odbc {
namespace {

SQLHENV makeEnvironment() {
    SQLHENV env = SQL_NULL_HENV;
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), "SQLAllocHandle", SQL_HANDLE_ENV,
          SQL_NULL_HANDLE);
    try {
        check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(SQL_OV_ODBC3)), 0),
              "SQLSetEnvAttr", SQL_HANDLE_ENV, env);
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw;
    }
    return env;
}

} // namespace

SQLHENV environment() {
    // Never freed: connections of static lifetime may still need it while the process ends.
    static const SQLHENV env = makeEnvironment();
    return env;
}

} // namespace platform::odbc
