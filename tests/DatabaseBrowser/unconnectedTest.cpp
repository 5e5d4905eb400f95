// databaseBrowser before any connection, after a cancelled driver dialog and after a connect
// the driver refuses: quiet failures, no stray connection object, no statement left behind.

#include "browserTestSupport.h"
#include "platform/core/exception.h"

using platform::odbcStatement;
using namespace tessaly::test;

namespace {

class Unconnected : public tessaly::test::BrowserTest {
protected:
    tessaly::test::IsolatedOdbcConfig config;
};

TEST_F(Unconnected, QuietFailuresMakeNoConnectionObject) {
    EXPECT_FALSE(databaseBrowser::mustBeConnected());
    EXPECT_FALSE(databaseBrowser::getTbl(QStringLiteral("select 1")).has_value());
    EXPECT_FALSE(databaseBrowser::getTbl(QString()).has_value());
    EXPECT_TRUE(databaseBrowser::getTables().isEmpty());
    databaseBrowser::disconnect();
    EXPECT_FALSE(hasConnectionObject());
    EXPECT_TRUE(output.isEmpty());
}

TEST_F(Unconnected, ExecuteCommandWritesTheTextThenFails) {
    EXPECT_EQ(databaseBrowser::executeCommand(QString()), 0);
    EXPECT_TRUE(output.isEmpty());
    EXPECT_EQ(databaseBrowser::executeCommand(QStringLiteral("update T set a = 1")), std::nullopt);
    EXPECT_EQ(output, QStringLiteral("\nupdate T set a = 1"));
    EXPECT_FALSE(hasConnectionObject());
}

// The operations without a connection test make the connection object, but no statement can
// be made on it.
TEST_F(Unconnected, UntestedOperationsRaiseFromTheStatementAllocation) {
    const std::function<void()> calls[] = {
        [] { databaseBrowser::getTableSFW("", "RULES", "*", ""); },
        [] { databaseBrowser::getTableSFW("UA", "", "select 1", ""); },
        [] { databaseBrowser::getTableRow("RULES", "*"); },
        [] { databaseBrowser::prepareCommand("select 1"); },
    };
    const long before = tessaly::test::liveStatementHandles();
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "a statement was made without a connection";
        } catch (const platform::exception& e) {
            EXPECT_EQ(e.value("PredicateName"), "SQLAllocHandle");
        }
        EXPECT_TRUE(hasConnectionObject());
        EXPECT_FALSE(databaseBrowser::mustBeConnected());
    }
    EXPECT_EQ(tessaly::test::liveStatementHandles(), before);
    EXPECT_TRUE(output.isEmpty());
}

// The driver used here shows no dialog, so the driver manager's answer to a cancel is played.
TEST_F(Unconnected, CancelledDialogLeavesTheClassUnconnectedForALaterAttempt) {
    answerDriverConnects([](const driverConnectCall&) { return cancelled(); });
    databaseBrowser::connect(QStringLiteral("DSN=TESS_SQL"));
    EXPECT_FALSE(databaseBrowser::mustBeConnected());
    EXPECT_TRUE(hasConnectionObject());
    platform::odbcConnection* const first = &databaseBrowser::getConnection();
    EXPECT_FALSE(databaseBrowser::getTbl(QStringLiteral("select 1")).has_value());
    EXPECT_TRUE(databaseBrowser::getTables().isEmpty());
    databaseBrowser::connect(QStringLiteral("DSN=OTHER"));
    const std::vector<driverConnectCall>& calls = driverConnectCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, QStringLiteral("DSN=TESS_SQL"));
    EXPECT_EQ(calls[1].text, QStringLiteral("DSN=OTHER"));
    EXPECT_EQ(calls[0].connection, calls[1].connection);
    EXPECT_EQ(&databaseBrowser::getConnection(), first);
    EXPECT_TRUE(output.isEmpty());
}

// The line shows the completed string the driver gave back, not the one passed in; from then
// on the class counts as connected by that string alone, without asking the driver.
TEST_F(Unconnected, ConnectedLineShowsTheCompletedString) {
    const QString completed =
        QStringLiteral("DSN=TESS_SQL;UID=Morvane;SERVER=127.0.0.1;Trusted_Connection=Yes");
    answerDriverConnects([&](const driverConnectCall&) { return completedAs(completed); });
    databaseBrowser::connect(QStringLiteral("DSN=TESS_SQL;UID=Morvane"));
    EXPECT_EQ(output, QStringLiteral("Connected (%1)\n").arg(completed));
    EXPECT_TRUE(databaseBrowser::mustBeConnected());
    // the connection itself was never opened: the statement cannot be made
    EXPECT_EQ(raisedBy([] {
                  databaseBrowser::getTbl(QStringLiteral("select 1"));
              }).value("PredicateName"),
              "SQLAllocHandle");
}

// The window argument comes from the provider the shell sets; without one it is null.
TEST_F(Unconnected, DriverConnectGetsTheTaskWindow) {
    answerDriverConnects([](const driverConnectCall&) { return cancelled(); });
    databaseBrowser::connect(QStringLiteral("DSN=A"));
    std::vector<SQLHWND> windows;
    auto* taskWindow = reinterpret_cast<tODBCINSTWND*>(&windows);
    databaseBrowser::setTaskWindowProvider([&] { return taskWindow; });
    databaseBrowser::connect(QStringLiteral("DSN=A"));
    for (const driverConnectCall& call : driverConnectCalls())
        windows.push_back(call.window);
    EXPECT_EQ(windows, (std::vector<SQLHWND>{nullptr, taskWindow}));
}

// A refusal of the real driver: raised as it came, and the class stays unconnected.
TEST_F(Unconnected, RefusedConnectRaisesAndLeavesTheClassUnconnected) {
    const QString target = driverStringTo(closedLoopbackPort());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            databaseBrowser::connect(target);
            FAIL() << "connect to a closed port succeeded";
        } catch (const platform::exception& e) {
            EXPECT_EQ(e.description(), "Native ODBC exception");
            EXPECT_EQ(e.value("PredicateName"), "SQLDriverConnect");
            EXPECT_FALSE(e.has("StatementString"));
        }
        EXPECT_FALSE(databaseBrowser::mustBeConnected());
        EXPECT_TRUE(hasConnectionObject());
        EXPECT_FALSE(databaseBrowser::getTbl(QStringLiteral("select 1")).has_value());
    }
    EXPECT_TRUE(output.isEmpty());
}

} // namespace
