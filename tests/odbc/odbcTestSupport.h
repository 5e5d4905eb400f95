#pragma once
// Helpers of the ODBC tests: an ODBC configuration of the test's own, a loopback port where
// nothing listens, and a look at the named values of a platform exception.

#include "platform/core/exception.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Readable texts in GoogleTest's failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tessaly::test {

// Points unixODBC at an empty configuration folder, so no system data source takes part.
class IsolatedOdbcConfig {
public:
    IsolatedOdbcConfig();
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// A loopback TCP port that refuses connections (bound once, then released).
int closedLoopbackPort();

// The FreeTDS driver, named by its library path, to a port: no data source needed.
QString driverStringTo(int port);

// The platform exception a call raises; fails the test when it raises none.
platform::exception raisedBy(const std::function<void()>& call);

// The names of the exception's values, in order.
QStringList valueNames(const platform::exception& e);

} // namespace tessaly::test
