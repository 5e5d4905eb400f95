#pragma once
// The connection string of the start-up connection: built in, with the workstation id fixed
// when the program is built (the CMake setting TESSALY_WSID).

#include <QString>
#include <optional>

namespace taskWindowConnection {

// "DSN=TESS_SQL;UID=Morvane;APP=Quillo;WSID=<id>;DATABASE=TESSALY;Trusted_Connection=Yes"
QString builtIn();

// The string the task window connects with: the built-in one, unless a test substituted another.
QString inUse();

// Test seam, for tests only (the program never calls it): connect with another string, or
// with the built-in one again when given none.
void substituteForTest(std::optional<QString> connectionString);

} // namespace taskWindowConnection
