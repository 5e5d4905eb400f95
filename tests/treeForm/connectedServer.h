#pragma once
// A stand-in server with the given SQL for one test, connected through the program's own
// connection class. When it goes, the class is as at program start again, so the next test of
// the same process starts afresh.

#include "DatabaseBrowser/databaseBrowser.h"
#include "StandinFixture.h"
#include "platform/core/stdio.h"

#include <string>

namespace treeFormTest {

class connectedServer {
public:
    explicit connectedServer(const std::string& sql, bool sample = false) : server_(sql, sample) {
        databaseBrowser::state() = {};
        stdio::setSink([](const QString&) {}); // the "Connected" line is not under test
        databaseBrowser::connect(QString::fromStdString(server_.connectionString()));
        stdio::setSink({});
    }
    // Closes the connection while the server still runs.
    ~connectedServer() { databaseBrowser::state() = {}; }
    connectedServer(const connectedServer&) = delete;
    connectedServer& operator=(const connectedServer&) = delete;

private:
    tessaly::test::StandinServer server_;
};

} // namespace treeFormTest
