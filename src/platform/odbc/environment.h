#pragma once
// The process-wide ODBC environment (ODBC version 3), made on first need.

#include <sql.h>

namespace platform::odbc {

// Raises the native ODBC exception when the environment cannot be made; the next call tries
// again. The environment lives until the process ends.
SQLHENV environment();

} // namespace platform::odbc
