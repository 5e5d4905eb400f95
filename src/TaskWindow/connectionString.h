#pragma once
// The connection string of the start-up connection: built in, with the workstation id fixed
// when the program is built (the CMake setting TESSALY_WSID).

#include <QString>

namespace taskWindowConnection {

// "DSN=TESS_SQL;UID=Morvane;APP=Quillo;WSID=<id>;DATABASE=TESSALY;Trusted_Connection=Yes"
QString builtIn();

} // namespace taskWindowConnection
