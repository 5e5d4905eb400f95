/*
 * Adjacent string literals join at compile time, so TESSALY_WSID must expand to a string literal.
 */
#include "connectionString.h"

namespace taskWindowConnection {

QString builtIn() {
    return QStringLiteral("DSN=TESS_SQL;UID=Morvane;APP=Quillo;WSID=" TESSALY_WSID
                          ";DATABASE=TESSALY;Trusted_Connection=Yes");
}

} // namespace taskWindowConnection
