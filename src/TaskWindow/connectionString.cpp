#include "connectionString.h"

namespace taskWindowConnection {
namespace {
std::optional<QString>& substitute() {
    static std::optional<QString> s;
    return s;
}
} // namespace

QString builtIn() {
    return QStringLiteral("DSN=TESS_SQL;UID=Morvane;APP=Quillo;WSID=" TESSALY_WSID
                          ";DATABASE=TESSALY;Trusted_Connection=Yes");
}

QString inUse() {
    return substitute().value_or(builtIn());
}

void substituteForTest(std::optional<QString> connectionString) {
    substitute() = std::move(connectionString);
}

} // namespace taskWindowConnection
