/*
 * Helpers shared by the ODBC tests: a private unixODBC configuration in a temporary folder, a
 * loopback port with nothing listening, a driver connection string that needs no data source, and
 * ways to catch a platform exception and list the names of its values.
 */
#include "odbcTestSupport.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaly::test {

// ODBCSYSINI and ODBCINI both point into the temporary folder, so the driver manager finds neither
// system nor user data sources beyond the test's own.
IsolatedOdbcConfig::IsolatedOdbcConfig() {
    const QByteArray path = dir_.path().toLocal8Bit();
    ::setenv("ODBCSYSINI", path.constData(), 1);
    ::setenv("ODBCINI", (path + "/odbc.ini").constData(), 1);
}

int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Stays 1 when socket, bind or getsockname fails.
    int port = 1; // reserved, refused when nothing better can be found
    // Binding port 0 lets the kernel pick a free port, and getsockname reads back which one. After
    // close, nothing listens there.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

QString driverStringTo(int port) {
    return QStringLiteral("DRIVER=%1;SERVER=127.0.0.1;PORT=%2;TDS_Version=7.4;UID=nobody;PWD=x")
        .arg(QStringLiteral(TESSALY_TDSODBC_DRIVER))
        .arg(port);
}

platform::exception raisedBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::exception& e) {
        return e;
    }
    // Returns an empty exception so the calling test can go on to report its own checks.
    ADD_FAILURE() << "no exception";
    return platform::exception(QString());
}

QStringList valueNames(const platform::exception& e) {
    QStringList names;
    for (const auto& [name, value] : e.values())
        names << name;
    return names;
}

} // namespace tessaly::test
