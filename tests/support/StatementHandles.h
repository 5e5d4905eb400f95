#pragma once
// Statement handles the program's own code has allocated and not yet freed. A test program
// linked with tessaly_odbc_calls defines SQLAllocHandle and SQLFreeHandle itself: it counts each
// statement handle that the driver manager gives or takes back, and hands the call on to
// unixODBC's own.

namespace tessaly::test {

long liveStatementHandles();

} // namespace tessaly::test
