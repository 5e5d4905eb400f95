// The query runner through the real driver and a stand-in server: column texts of every type,
// what stays in the row store, and the release of the statement on every exit.

#include "treeForm/queryRunner.h"
#include "StatementHandles.h"
#include "connectedServer.h"
#include "platform/core/exception.h"
#include "statementCalls.h"

#include <gtest/gtest.h>
#include <sqlext.h>

using treeFormCore::queryRunner;
using treeFormCore::rowStore;

namespace {

const char* const database = R"sql(
CREATE TABLE typed (n INT, i INT, si SMALLINT, ti TINYINT, b BIT, bi BIGINT, d DECIMAL(10,2),
  d0 DECIMAL(10,0), f FLOAT, r REAL, c CHAR(6), vc VARCHAR(20), nc NCHAR(6), nvc NVARCHAR(40),
  bin VARBINARY(10), dt DATETIME, dd DATE, tm TIME)
GO
INSERT INTO typed VALUES (1, -42, 7, 255, 1, -9000000000000, 12.5, 7, 3.14159, 0.5, 'ab    ',
  '  x' || char(9), 'cd' || char(10), '¬p ˅ q  ', x'00ff10', '2024-03-07 14:05:59.997',
  '2024-03-07', '14:05:59.5')
GO
INSERT INTO typed VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '      ',
  NULL, NULL, NULL, NULL, NULL, NULL, NULL)
GO
INSERT INTO typed (n, nc, nvc) VALUES (3, char(65279) || 'p', char(65534) || 'p \lor q')
GO
INSERT INTO typed (n, nc, nvc) VALUES (4, char(65534), char(65279, 65279) || '¬p ')
GO
CREATE TABLE three (a NVARCHAR(10), b NVARCHAR(10), c NVARCHAR(10))
GO
INSERT INTO three VALUES ('first', 'second', 'third')
GO
CREATE TABLE seq (n INT)
GO
INSERT INTO seq VALUES (1), (2), (3), (4), (5)
GO
CREATE PROCEDURE TWO_SETS AS SELECT n FROM seq WHERE n <= 2 ORDER BY n; SELECT 'other' AS s
GO
CREATE PROCEDURE NO_SET AS UPDATE seq SET n = n
GO
CREATE PROCEDURE NO_ROWS AS SELECT n FROM seq WHERE n > 100
GO
)sql";

class queryRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        stdio::setSink([this](const QString& t) { out += t; });
    }
    void TearDown() override { stdio::setSink({}); }

    bool select(const QString& text) { return queryRunner(rows).tableSelect(0, text, {"UPGE"}, 0); }

    treeFormTest::connectedServer connection{database};
    rowStore rows;
    QString out;
};

TEST_F(queryRunnerTest, textsOfEveryColumnType) {
    ASSERT_TRUE(select("SELECT * FROM typed ORDER BY n"));
    ASSERT_EQ(rows.size(), 4);
    const QStringList& first = rows[0];
    ASSERT_EQ(first.size(), 18);
    const QStringList expected{"1",
                               "-42",
                               "7",
                               "255",
                               "1",
                               "-9000000000000",
                               "12.5",
                               "7",
                               "3.142",
                               "0.5",
                               "ab",
                               "  x\t",
                               "cd\n",
                               "¬p ˅ q",
                               "",
                               "2024-03-07 14:05",
                               "2024-03-07 00:00",
                               "1900-01-01 14:05"};
    EXPECT_EQ(first, expected);
    // NULL in every type, and blanks only, give the empty text.
    EXPECT_EQ(rows[1], QStringList(QStringLiteral("2")) + QStringList(17, QString()));
    // Wide texts that begin with what a decoder would take for a byte-order mark come as the
    // server holds them: nothing dropped, nothing byte-swapped.
    const auto wideRow = [](const char* n, const QString& nc, const QString& nvc) {
        QStringList row(18);
        row[0] = QString::fromLatin1(n);
        row[12] = nc;
        row[13] = nvc;
        return row;
    };
    EXPECT_EQ(rows[2], wideRow("3", QStringLiteral("\uFEFFp"), QStringLiteral("\uFFFEp \\lor q")));
    EXPECT_EQ(rows[3], wideRow("4", QStringLiteral("\uFFFE"), QStringLiteral("\uFEFF\uFEFF¬p")));
    EXPECT_EQ(out, "\nSELECT * FROM typed ORDER BY n");
    EXPECT_EQ(tessaly::test::liveStatementHandles(), 0);
}

TEST_F(queryRunnerTest, columnsStayInOrder) {
    ASSERT_TRUE(select("SELECT a, b, c FROM three"));
    EXPECT_EQ(rows, (rowStore{{"first", "second", "third"}}));
}

// The query timeout, 60 seconds, is set on the statement once it has been executed, so it
// cannot limit the execution itself.
TEST_F(queryRunnerTest, queryTimeoutIsSetAfterExecution) {
    using treeFormTest::statementCall;
    auto& calls = treeFormTest::statementCalls();
    calls.clear();
    ASSERT_TRUE(select("SELECT a FROM three"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, statementCall::kind::execDirect);
    EXPECT_TRUE(calls[1] == (statementCall{statementCall::kind::setStmtAttr, calls[0].statement,
                                           SQL_ATTR_QUERY_TIMEOUT, 60}))
        << "attribute " << calls[1].attribute << " = " << calls[1].value;
    EXPECT_EQ(rows, (rowStore{{"first"}}));
}

TEST_F(queryRunnerTest, onlyTheFirstResultSet) {
    ASSERT_TRUE(select("EXEC TWO_SETS"));
    EXPECT_EQ(rows, (rowStore{{"1"}, {"2"}}));
    EXPECT_EQ(tessaly::test::liveStatementHandles(), 0);
    // The connection is free again for the next statement.
    ASSERT_TRUE(select("SELECT a FROM three"));
    EXPECT_EQ(rows, (rowStore{{"first"}}));
}

TEST_F(queryRunnerTest, noRowsIsSuccessWithAnEmptyStore) {
    rows = {{"old"}};
    ASSERT_TRUE(select("EXEC NO_ROWS"));
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(queryRunnerTest, noResultSetRaisesFromClosingTheCursor) {
    rows = {{"old"}};
    try {
        select("EXEC NO_SET");
        FAIL() << "no exception";
    } catch (const platform::exception& e) {
        EXPECT_EQ(e.value("PredicateName"), "SQLCloseCursor") << e.fullText().toStdString();
        EXPECT_FALSE(e.has("StatementString"));
    }
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(tessaly::test::liveStatementHandles(), 0);
}

TEST_F(queryRunnerTest, executionErrorPassesWithTheStoreEmptied) {
    rows = {{"old"}};
    try {
        select("SELECT * FROM missing_table");
        FAIL() << "no exception";
    } catch (const platform::exception& e) {
        EXPECT_EQ(e.value("NativeErrorCode"), "208") << e.fullText().toStdString();
    }
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(out, "\nSELECT * FROM missing_table");
    EXPECT_EQ(tessaly::test::liveStatementHandles(), 0);
}

TEST_F(queryRunnerTest, errorAfterSomeRowsKeepsThoseRows) {
    // SQLite fails on the third row (abs of the least integer), after two rows have gone out.
    const QString text = "SELECT CASE WHEN n < 3 THEN n ELSE abs(-9223372036854775807 - (n - 2)) "
                         "END AS v FROM seq";
    try {
        select(text);
        FAIL() << "no exception";
    } catch (const platform::exception& e) {
        // the reading's own exception: closing the cursor went well and raised none
        EXPECT_EQ(e.value("StatementString"), text) << e.fullText().toStdString();
        EXPECT_EQ(e.value("PredicateName"), "SQLFetch");
    }
    EXPECT_EQ(rows, (rowStore{{"1"}, {"2"}}));
    EXPECT_EQ(tessaly::test::liveStatementHandles(), 0);
}

TEST_F(queryRunnerTest, emptyTextDoesNothing) {
    rows = {{"kept"}};
    EXPECT_TRUE(select(QString()));
    EXPECT_EQ(rows, (rowStore{{"kept"}}));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(queryRunnerTest, otherModesKeepRows) {
    queryRunner runner(rows);
    rows = {{"kept"}};
    ASSERT_TRUE(runner.tableSelect(1, "SELECT a FROM three", {}, 0)); // keep, then append
    EXPECT_EQ(rows, (rowStore{{"kept"}, {"first"}}));
    ASSERT_TRUE(runner.tableSelect(0, "SELECT a FROM three", {}, 1)); // empty, store nothing
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(out, "\nSELECT a FROM three\nSELECT a FROM three");
}

TEST(queryRunnerUnconnected, echoesEmptiesAndFailsQuietly) {
    // Under ctest every test has a process of its own, and this one never connects.
    if (databaseBrowser::mustBeConnected())
        GTEST_SKIP() << "run on its own";
    QString out;
    stdio::setSink([&](const QString& t) { out += t; });
    rowStore rows{{"old"}};
    const bool ran = queryRunner(rows).tableSelect(0, "EXEC CHECK_AX ", {"UPGE"}, 0);
    stdio::setSink({});
    EXPECT_FALSE(ran);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(out, "\nEXEC CHECK_AX ");
}

} // namespace
