// databaseBrowser connected to a stand-in through the real driver: the connection line, the
// executed statements it hands over, its spare operations, and no statement left behind on
// any path.

#include "StandinFixture.h"
#include "browserTestSupport.h"
#include "platform/core/exception.h"

#include <memory>

using platform::odbcStatement;
using platform::value;

namespace {

// The script is split on GO lines. T holds the two rows most tests read back. In NAMES, one row
// has NULL in name and narrow, and narrow is VARCHAR rather than NVARCHAR, for the getTable test.
const char* const tables = R"(
CREATE TABLE T (NUM INT, NAME NVARCHAR(20))
GO
INSERT INTO T VALUES (1, 'one')
GO
INSERT INTO T VALUES (2, 'two')
GO
CREATE TABLE NAMES (a NVARCHAR(5), b NVARCHAR(5), name NVARCHAR(30), narrow VARCHAR(30))
GO
INSERT INTO NAMES VALUES ('x', 'y', 'first', 'n1')
GO
INSERT INTO NAMES VALUES ('x', 'y', NULL, NULL)
GO
INSERT INTO NAMES VALUES ('x', 'y', 'second', 'n2')
)";

class Connected : public tessaly::test::BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        server = std::make_unique<tessaly::test::StandinServer>(tables, false);
        connectionString = QString::fromStdString(server->connectionString());
        // The count is taken after the server starts, so only the handles made by the test body
        // are compared.
        liveBefore = tessaly::test::liveStatementHandles();
    }
    void TearDown() override {
        // This is checked before the base TearDown resets the class state.
        EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore)
            << "a statement handle was left";
        BrowserTest::TearDown();
    }

    // The ASSERT leaves only this helper, not the test. Clearing output keeps the "Connected" line
    // out of later output checks.
    void connect() {
        databaseBrowser::connect(connectionString);
        ASSERT_TRUE(databaseBrowser::mustBeConnected());
        output.clear();
    }

    // The texts of every row of an executed statement; closes and frees it.
    static QStringList rowsOf(odbcStatement statement) {
        QStringList rows;
        const int columns = statement.numResultCols();
        while (statement.fetch_nd()) {
            QStringList row;
            // Columns are numbered from 1 up to numResultCols.
            for (int c = 1; c <= columns; ++c) {
                const value v = statement.getColumnValue(static_cast<std::uint16_t>(c));
                // String values are taken as they are. Other kinds go through genericText, which
                // gives "integer(1)" for an INT, as the expected rows show.
                row << (v.which() == value::kind::string ? v.as<QString>() : v.genericText());
            }
            // Cells are joined with '|', giving rows such as "integer(1)|one".
            rows << row.join(u'|');
        }
        statement.closeCursor();
        statement.free();
        return rows;
    }

    std::unique_ptr<tessaly::test::StandinServer> server;
    QString connectionString;
    long liveBefore = 0;
};

// One line with the completed string (its password hidden); a second connect, whatever its
// string, reaches no driver.
TEST_F(Connected, ConnectWritesOneLineAndConnectsOnce) {
    // This is a reference to the recorded list, so the size checks further down also see later
    // connects.
    const std::vector<tessaly::test::driverConnectCall>& driverCalls =
        tessaly::test::driverConnectCalls();
    databaseBrowser::connect(connectionString);
    ASSERT_TRUE(databaseBrowser::mustBeConnected());
    ASSERT_EQ(driverCalls.size(), 1u);
    EXPECT_EQ(driverCalls[0].text, connectionString);
    const QString completedByDriver = driverCalls[0].completed;
    ASSERT_FALSE(completedByDriver.isEmpty());
    const QString password = QString::fromStdString(server->password());
    // The driver gives the password back; the line must not.
    ASSERT_TRUE(completedByDriver.contains(password)) << completedByDriver.toStdString();
    // The expected line is "Connected (" + the completed string with every occurrence of the
    // password turned into "***" + ")\n". The copy matters because replace edits the string in
    // place.
    EXPECT_EQ(output, QStringLiteral("Connected (%1)\n")
                          .arg(QString(completedByDriver).replace(password, "***")));
    EXPECT_FALSE(output.contains(password));

    // The object's address is kept to show that later connects reuse the same object.
    platform::odbcConnection* first = &databaseBrowser::getConnection();
    databaseBrowser::connect(connectionString);
    databaseBrowser::connect(QStringLiteral("DSN=NOWHERE"));
    // Neither further connect reaches the driver, not even one to an unknown DSN, and neither
    // writes a line.
    EXPECT_EQ(driverCalls.size(), 1u);
    EXPECT_EQ(output.count(u'\n'), 1);
    EXPECT_EQ(&databaseBrowser::getConnection(), first);
}

// The driver's completed string leads the line with the data source.
TEST_F(Connected, ConnectThroughTheDriverItself) {
    databaseBrowser::connect(connectionString);
    EXPECT_TRUE(databaseBrowser::mustBeConnected());
    // The line starts with the DSN=TESS_SQL; part of the driver's completed string.
    EXPECT_TRUE(output.startsWith(QStringLiteral("Connected (DSN=TESS_SQL;")));
    EXPECT_TRUE(output.endsWith(QStringLiteral(")\n")));
    EXPECT_EQ(output.count(u'\n'), 1);
    databaseBrowser::connect(QStringLiteral("DSN=NOWHERE"));
    EXPECT_EQ(output.count(u'\n'), 1);
}

TEST_F(Connected, GetTblHandsOverTheExecutedStatement) {
    connect();
    // An engaged optional means the text was executed. rowsOf takes the statement and frees it.
    auto rows = databaseBrowser::getTbl(QStringLiteral("SELECT NUM, NAME FROM T ORDER BY NUM"));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rowsOf(std::move(*rows)), (QStringList{"integer(1)|one", "integer(2)|two"}));

    // an update that matches nothing is handed over as well, without a result set
    auto nothing = databaseBrowser::getTbl(QStringLiteral("UPDATE T SET NUM = 3 WHERE NUM = 9"));
    ASSERT_TRUE(nothing.has_value());
    // A statement with no result set reports 0 columns. rowsOf is not used here, so the statement
    // is freed by hand.
    EXPECT_EQ(nothing->numResultCols(), 0);
    nothing->free();
    EXPECT_TRUE(output.isEmpty());
}

TEST_F(Connected, RejectedTextRaisesAndFreesTheStatement) {
    connect();
    // An unknown table, a syntax error and empty text all fail at SQLExecDirect. The exception
    // carries the text exactly as given, empty text included.
    for (const QString& text :
         {QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), QStringLiteral("SELEKT 1"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        const platform::exception e =
            tessaly::test::raisedBy([&] { databaseBrowser::getTbl(text); });
        EXPECT_EQ(e.description(), "Native ODBC exception");
        EXPECT_EQ(e.value("PredicateName"), "SQLExecDirect");
        EXPECT_TRUE(e.has("StatementString"));
        EXPECT_EQ(e.value("StatementString"), text);
        // The statement is freed before the exception leaves getTbl.
        EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore);
    }
    // A refused text does not drop the connection.
    EXPECT_TRUE(databaseBrowser::mustBeConnected());
}

// rows is table T after the call. handedOver holds the returned statement's rows; empty means the
// statement is expected to have no result set.
struct sfwCase {
    const char* kind;
    const char* table;
    const char* fields;
    const char* condition;
    QStringList rows; // of "SELECT NUM, NAME FROM T ORDER BY NUM" afterwards
    QStringList handedOver;
};

// The cases run in order on shared data: "U" renames row 1 to "uno", and the "I" case sees that
// change. "II" runs the table text with the condition added. "UA" executes the fields text and
// ignores the condition, so even "NO SUCH CONDITION" returns rows.
TEST_F(Connected, GetTableSFWByKind) {
    connect();
    const sfwCase cases[] = {
        {"", "T", "NUM", "NAME = 'two'", {"integer(1)|one", "integer(2)|two"}, {"integer(2)"}},
        {"S", "T", "NAME", "", {"integer(1)|one", "integer(2)|two"}, {"one", "two"}},
        {"II",
         "SELECT NAME FROM T",
         "ignored",
         "NUM = 1",
         {"integer(1)|one", "integer(2)|two"},
         {"one"}},
        {"UA",
         "ignored",
         "SELECT NUM FROM T ORDER BY NUM",
         "NO SUCH CONDITION",
         {"integer(1)|one", "integer(2)|two"},
         {"integer(1)", "integer(2)"}},
        {"U", "T", "NAME = 'uno'", "NUM = 1", {"integer(1)|uno", "integer(2)|two"}, {}},
        {"I", "T", "3, 'three'", "", {"integer(1)|uno", "integer(2)|two", "integer(3)|three"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("kind \"") + c.kind + "\"");
        odbcStatement statement =
            databaseBrowser::getTableSFW(c.kind, c.table, c.fields, c.condition);
        if (c.handedOver.isEmpty()) {
            EXPECT_EQ(statement.numResultCols(), 0);
            statement.free();
        } else {
            EXPECT_EQ(rowsOf(std::move(statement)), c.handedOver);
        }
        // getTableRow runs "select fields from table ", which here is "select NUM, NAME from T
        // ORDER BY NUM ".
        EXPECT_EQ(rowsOf(databaseBrowser::getTableRow("T ORDER BY NUM", "NUM, NAME")), c.rows);
    }
    // the texts executed, blanks included, as the server's refusal reports them
    const struct {
        const char* kind;
        const char* table;
        const char* fields;
        const char* condition;
        const char* executed;
    } rejected[] = {
        {"", "T", "NUM", "NO SUCH COLUMN = 1", "select NUM from T  where NO SUCH COLUMN = 1 "},
        {"II", "SELECT NUM FROM NOWHERE", "x", "NUM = 1", "SELECT NUM FROM NOWHERE where NUM = 1 "},
        {"II", "SELECT NUM FROM NOWHERE", "x", "", "SELECT NUM FROM NOWHERE"},
        {"UA", "T", "SELECT NUM FROM NOWHERE", "NUM = 1", "SELECT NUM FROM NOWHERE"},
        {"U", "NOWHERE", "NUM = 1", "NUM = 2", "update NOWHERE set NUM = 1  where NUM = 2 "},
        {"I", "NOWHERE", "1, 'x'", "", "insert into NOWHERE values (1, 'x') "},
    };
    // Each refusal reports the exact text executed, which shows the blanks the builders add and
    // that "UA" and "II" without a condition get no where clause.
    for (const auto& c : rejected) {
        SCOPED_TRACE(c.executed);
        const platform::exception e = tessaly::test::raisedBy(
            [&] { databaseBrowser::getTableSFW(c.kind, c.table, c.fields, c.condition); });
        EXPECT_EQ(e.value("PredicateName"), "SQLExecDirect");
        EXPECT_EQ(e.value("StatementString"), c.executed);
        EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore);
    }
    EXPECT_EQ(tessaly::test::raisedBy([] {
                  databaseBrowser::getTableRow("NOWHERE", "NUM, NAME");
              }).value("StatementString"),
              "select NUM, NAME from NOWHERE ");
    // None of the builder operations write to standard output.
    EXPECT_TRUE(output.isEmpty());
}

TEST_F(Connected, ExecuteCommandRunsFreesAndEchoes) {
    connect();
    // The result is 1 even when the update matches no row. Empty text gives 0. Each non-empty text
    // is echoed as "\n" followed by the text; empty text writes nothing.
    EXPECT_EQ(databaseBrowser::executeCommand(QStringLiteral("UPDATE T SET NUM = 5 WHERE NUM = 9")),
              1);
    EXPECT_EQ(databaseBrowser::executeCommand(QStringLiteral("DELETE FROM T WHERE NUM = 2")), 1);
    EXPECT_EQ(databaseBrowser::executeCommand(QString()), 0);
    EXPECT_EQ(output, QStringLiteral("\nUPDATE T SET NUM = 5 WHERE NUM = 9"
                                     "\nDELETE FROM T WHERE NUM = 2"));
    const platform::exception e = tessaly::test::raisedBy(
        [] { databaseBrowser::executeCommand(QStringLiteral("DELETE FROM NOWHERE")); });
    EXPECT_EQ(e.value("PredicateName"), "SQLExecDirect");
    EXPECT_EQ(e.value("StatementString"), "DELETE FROM NOWHERE");
    // Only row 1 is left after the delete. The refused DELETE FROM NOWHERE changes nothing.
    EXPECT_EQ(rowsOf(databaseBrowser::getTableRow("T", "NUM")), (QStringList{"integer(1)"}));
}

TEST_F(Connected, PrepareCommandExecutesNothing) {
    connect();
    databaseBrowser::prepareCommand(QStringLiteral("DELETE FROM T"));
    // Preparing alone leaves both rows in place.
    EXPECT_EQ(rowsOf(databaseBrowser::getTableRow("T", "NUM")).size(), 2);
    // a text the driver will not prepare: its exception passes on, the statement is freed
    const platform::exception e =
        tessaly::test::raisedBy([] { databaseBrowser::prepareCommand(QString()); });
    // Empty text fails at SQLPrepare, not at execution.
    EXPECT_EQ(e.value("PredicateName"), "SQLPrepare");
    EXPECT_TRUE(e.has("StatementString"));
    EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore);

    EXPECT_TRUE(output.isEmpty());
}

TEST_F(Connected, TablesOfTheCatalogue) {
    connect();
    const QStringList names = databaseBrowser::getTables();
    EXPECT_TRUE(names.contains("T")) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains("NAMES")) << names.join(',').toStdString();
    // T appears once, not once per column or row.
    EXPECT_EQ(names.count("T"), 1);
}

// getTable gives the wide texts of column 3: NULL and narrow text are passed over.
TEST_F(Connected, GetTableSkipsNullAndNarrowNames) {
    connect();
    const struct {
        const char* fields;
        QStringList expected;
    } cases[] = {{"a, b, name", {"first", "second"}}, {"a, b, narrow", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        odbcStatement statement = databaseBrowser::getTableRow("NAMES", c.fields);
        // The sequence reads from the statement, so the statement must stay open until the
        // sequence is drained. Only then are the cursor closed and the statement freed.
        sequence<QString> names = databaseBrowser::getTable(statement);
        QStringList got;
        while (auto name = names.next())
            got << *name;
        // A sequence that has ended keeps reporting the end.
        EXPECT_FALSE(names.next().has_value());
        EXPECT_EQ(got, c.expected);
        statement.closeCursor();
        statement.free();
    }
}

TEST_F(Connected, FetchUsedClosesAnOpenCursorOnce) {
    connect();
    odbcStatement open = databaseBrowser::getTableRow("T", "NUM");
    // The sequence yields one item when it closes an open cursor, and nothing more while no cursor
    // is open.
    sequence<success> closes = databaseBrowser::fetchUsed(open);
    EXPECT_TRUE(closes.next().has_value());
    EXPECT_FALSE(closes.next().has_value());
    // the statement is usable again once it has a cursor
    open.execDirect(QStringLiteral("SELECT NUM FROM T"));
    // Once execDirect opens a new cursor, the same sequence yields again.
    EXPECT_TRUE(closes.next().has_value());
    open.free();

    auto withoutResult =
        databaseBrowser::getTbl(QStringLiteral("UPDATE T SET NUM = 1 WHERE 0 = 1"));
    ASSERT_TRUE(withoutResult.has_value());
    // A statement with no result set yields nothing.
    EXPECT_FALSE(databaseBrowser::fetchUsed(*withoutResult).next().has_value());
    withoutResult->free();
}

TEST_F(Connected, DisconnectThenConnectAgain) {
    connect();
    auto held = databaseBrowser::getTbl(QStringLiteral("SELECT NUM FROM T"));
    ASSERT_TRUE(held.has_value());
    // The held statement adds one live handle.
    EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore + 1);
    databaseBrowser::disconnect();
    EXPECT_FALSE(databaseBrowser::mustBeConnected());
    EXPECT_FALSE(hasConnectionObject());
    // Once disconnected, getTbl quietly returns nothing.
    EXPECT_FALSE(databaseBrowser::getTbl(QStringLiteral("SELECT 1")).has_value());
    // the statement held across the disconnect was freed with the connection
    EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore);
    // Fetching on the freed handle raises from SQLFetch.
    EXPECT_EQ(tessaly::test::raisedBy([&] { held->fetch_nd(); }).value("PredicateName"),
              "SQLFetch");

    databaseBrowser::connect(connectionString);
    EXPECT_TRUE(databaseBrowser::mustBeConnected());
    // connect() cleared the first line, so this one is the line written by the reconnect.
    EXPECT_EQ(output.count(QStringLiteral("Connected (")), 1);
    EXPECT_EQ(rowsOf(*databaseBrowser::getTbl(QStringLiteral("SELECT NUM FROM T"))).size(), 2);
}

// The server dies: the next statement raises the native ODBC exception, nothing crashes,
// hangs or stays allocated, and the class still counts as connected (it never asks).
TEST_F(Connected, ServerDiesMidSession) {
    connect();
    EXPECT_EQ(rowsOf(*databaseBrowser::getTbl(QStringLiteral("SELECT NUM FROM T"))).size(), 2);
    server->stop();
    // A second attempt shows that the first failure left nothing behind that changes the result.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const platform::exception e = tessaly::test::raisedBy(
            [] { databaseBrowser::getTbl(QStringLiteral("SELECT NUM FROM T")); });
        EXPECT_EQ(e.description(), "Native ODBC exception");
        EXPECT_EQ(e.value("StatementString"), "SELECT NUM FROM T");
        EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore);
    }
    EXPECT_EQ(tessaly::test::raisedBy([] {
                  databaseBrowser::executeCommand(QStringLiteral("DELETE FROM T"));
              }).description(),
              "Native ODBC exception");
    // getTables raises here, whereas an unconnected class quietly returns an empty list.
    EXPECT_TRUE(tessaly::test::raisedBy([] { databaseBrowser::getTables(); }).has("PredicateName"));
    EXPECT_TRUE(databaseBrowser::mustBeConnected());
}

} // namespace
