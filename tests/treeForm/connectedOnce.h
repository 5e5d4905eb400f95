#pragma once
// The one connection of a test process: a stand-in server with the given SQL, connected
// through the program's own connection class on first use and kept for the whole process.

#include "DatabaseBrowser/databaseBrowser.h"
#include "StandinFixture.h"
#include "platform/core/stdio.h"

#include <memory>
#include <string>

namespace treeFormTest {

inline tessaly::test::StandinServer& connectedServer(const std::string& sql, bool sample = false) {
    static std::unique_ptr<tessaly::test::StandinServer> server;
    if (!server) {
        server = std::make_unique<tessaly::test::StandinServer>(sql, sample);
        stdio::setSink([](const QString&) {}); // the "Connected" line is not under test
        databaseBrowser::connect(QString::fromStdString(server->connectionString()));
        stdio::setSink({});
    }
    return *server;
}

} // namespace treeFormTest
