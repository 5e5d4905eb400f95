// The ODBC layer through the real stack: unixODBC, the FreeTDS driver, TCP and the stand-in.
// Column values of every type the server sends, long values whole, the errors as the driver
// reports them, and no statement handle left behind on any path.

#include "StandinFixture.h"
#include "StatementHandles.h"
#include "odbcTestSupport.h"
#include "platform/odbc/nativeException.h"
#include "platform/odbc/odbcConnection.h"
#include "platform/odbc/odbcStatement.h"

#include <QDateTime>
#include <functional>
#include <memory>

using platform::odbcConnection;
using platform::odbcStatement;
using platform::value;
namespace vk = platform::valueKinds;

namespace {

// Setup script handed to the server, with statements separated by GO lines. TYPED has one row with
// a value per column and one row that is all NULL. LONGS starts empty and is filled by
// LongValuesComeWhole. WIDE_NUMBERS holds one value at the 32-bit limit (2147483647) and one
// beyond it (1000000000000).
const char* const typedTable = R"(
CREATE TABLE TYPED (i INT, si SMALLINT, ti TINYINT, b BIT, bi BIGINT, d2 DECIMAL(10,2),
  d0 DECIMAL(10,0), f FLOAT, r REAL, c CHAR(5), vc VARCHAR(20), nc NCHAR(4), nvc NVARCHAR(20),
  vb VARBINARY(10), dt DATETIME, da DATE, tm TIME)
GO
INSERT INTO TYPED VALUES (42, -7, 255, 1, -9000000000, 12.5, 12, 1.25, 0.5, 'ab', 'aé€ ', 'xy',
  ' ü€ ', X'01FF', '2024-02-29 14:05:59.997', '2024-02-29',
  '14:05:09.5')
GO
INSERT INTO TYPED VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL, NULL, NULL)
GO
CREATE TABLE LONGS (n NVARCHAR(100000), v VARCHAR(100000), b VARBINARY(100000),
  bhex VARCHAR(200000))
GO
CREATE TABLE EMPTY_ONE (k INT)
GO
CREATE TABLE WIDE_NUMBERS (d DECIMAL(18,0))
GO
INSERT INTO WIDE_NUMBERS VALUES (2147483647)
GO
INSERT INTO WIDE_NUMBERS VALUES (1000000000000)
)";

class ThroughStandin : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a new server and a new connection, so what one test writes never reaches
        // another.
        server = std::make_unique<tessaly::test::StandinServer>(typedTable, false);
        connection = std::make_unique<odbcConnection>();
        const auto completed =
            connection->driverConnect(nullptr, QString::fromStdString(server->connectionString()));
        ASSERT_TRUE(completed.has_value());
        // Counted after connecting, so only handles a test makes itself are compared in TearDown.
        liveBefore = tessaly::test::liveStatementHandles();
    }
    void TearDown() override {
        EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore)
            << "a statement handle was left";
    }

    // Runs the text and gives every row's values.
    std::vector<std::vector<value>> rowsOf(const QString& text) {
        // The statement object lives only inside this helper, and the handle count must be back to
        // liveBefore once it returns.
        odbcStatement statement(*connection);
        statement.execDirect(text);
        const int columns = statement.numResultCols();
        std::vector<std::vector<value>> rows;
        while (statement.fetch_nd()) {
            // The row is sized from numResultCols, so each column number c lands at index c - 1.
            std::vector<value> row(columns);
            for (int c = columns; c >= 1; --c) // last column first, as the form reads them
                row[c - 1] = statement.getColumnValue(static_cast<std::uint16_t>(c));
            rows.push_back(std::move(row));
        }
        // The cursor is closed before free, the same order the tests below use by hand.
        statement.closeCursor();
        statement.free();
        return rows;
    }

    std::unique_ptr<tessaly::test::StandinServer> server;
    std::unique_ptr<odbcConnection> connection;
    long liveBefore = 0;
};

TEST_F(ThroughStandin, EveryColumnTypeGivesItsKind) {
    // SELECT * returns the columns in table order, so cases[c] below pairs with column c + 1.
    const auto rows = rowsOf(QStringLiteral("SELECT * FROM TYPED"));
    ASSERT_EQ(rows.size(), 2u);
    const struct {
        const char* column;
        value expected;
    } cases[] = {
        {"INT", value(std::int32_t{42})},
        {"SMALLINT", value(std::int32_t{-7})},
        {"TINYINT", value(std::int32_t{255})},
        {"BIT", value(std::int32_t{1})},
        {"BIGINT", value(std::int64_t{-9000000000})},
        {"DECIMAL(10,2)", value(12.5)},
        {"DECIMAL(10,0)", value(std::int32_t{12})},
        {"FLOAT", value(1.25)},
        {"REAL", value(0.5)},
        {"CHAR(5)", value(QByteArray("ab   "))},
        {"VARCHAR(20)", value(QStringLiteral("aé€ ").toLocal8Bit())},
        {"NCHAR(4)", value(QStringLiteral("xy  "))},
        {"NVARCHAR(20)", value(QStringLiteral(" ü€ "))},
        {"VARBINARY(10)", value(vk::binary{QByteArray("\x01\xff", 2)})},
        {"DATETIME",
         value(vk::localTimeValue{QDateTime(QDate(2024, 2, 29), QTime(14, 5, 59, 997))})},
        {"DATE", value(vk::localTimeValue{QDateTime(QDate(2024, 2, 29), QTime(0, 0))})},
        {"TIME", value(vk::localTimeValue{QDateTime(QDate(1900, 1, 1), QTime(14, 5, 9, 500))})},
    };
    // Every column of the table has a case; a column added to TYPED without one stops the test
    // here.
    ASSERT_EQ(rows[0].size(), std::size(cases));
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(cases[c].column);
        EXPECT_EQ(rows[0][c], cases[c].expected) << rows[0][c].genericText().toStdString();
        // Every type must give the kind none for NULL, not an empty or zero value.
        EXPECT_EQ(rows[1][c].which(), value::kind::none) << rows[1][c].genericText().toStdString();
    }
}

// Values far longer than any single read come back whole, with every character in place.
TEST_F(ThroughStandin, LongValuesComeWhole) {
    // 'aé' 40000 times: 80000 characters, a two-byte character across every part boundary
    odbcStatement fill(*connection);
    // hex(zeroblob(40000)) is 80000 '0' characters; replacing each '00' gives 'aé' 40000 times.
    // The same trick gives 'xyz' 50000 times (150000 bytes), and randomblob gives 70001 unknown
    // bytes.
    fill.execDirect(
        QStringLiteral("INSERT INTO LONGS SELECT replace(hex(zeroblob(40000)), '00', 'aé'), "
                       "replace(hex(zeroblob(50000)), '00', 'xyz'), randomblob(70001), NULL"));
    fill.free();
    odbcStatement copyHex(*connection);
    // hex(b) stores the random bytes as 140002 hex characters. This gives a second route to the
    // same bytes, so they can be compared without knowing them.
    copyHex.execDirect(QStringLiteral("UPDATE LONGS SET bhex = hex(b)"));
    copyHex.free();

    const auto rows = rowsOf(QStringLiteral("SELECT n, v, b, bhex FROM LONGS"));
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    ASSERT_EQ(row[0].which(), value::kind::string);
    // Comparing the whole string catches any character lost or split where one read ends and the
    // next begins.
    EXPECT_EQ(row[0].as<QString>(), QStringLiteral("aé").repeated(40000));
    ASSERT_EQ(row[1].which(), value::kind::string8);
    EXPECT_EQ(row[1].as<QByteArray>(), QByteArray("xyz").repeated(50000));
    ASSERT_EQ(row[2].which(), value::kind::binary);
    ASSERT_EQ(row[3].which(), value::kind::string8);
    EXPECT_EQ(row[2].as<vk::binary>().bytes.size(), 70001);
    // Decoding the hex column must give exactly the binary column.
    EXPECT_EQ(row[2].as<vk::binary>().bytes, QByteArray::fromHex(row[3].as<QByteArray>()));
}

TEST_F(ThroughStandin, RejectedTextRaisesWithTheText) {
    const QString text = QStringLiteral("SELECT * FROM NO_SUCH_TABLE");
    const platform::exception e = tessaly::test::raisedBy([&] {
        odbcStatement statement(*connection);
        statement.execDirect(text);
    });
    EXPECT_EQ(e.description(), "Native ODBC exception");
    const QStringList names = tessaly::test::valueNames(e);
    // At least the five named values must be present, and in this order.
    ASSERT_GE(names.size(), 5);
    EXPECT_EQ(names.mid(0, 5), (QStringList{"PredicateName", "StatementString", "SqlState",
                                            "NativeErrorCode", "NativeErrorMessage"}));
    // A sixth name appears only when the driver gave more than one record, and then it must be
    // FieldInfo.
    EXPECT_EQ(names.mid(5), names.size() == 5 ? QStringList() : QStringList{"FieldInfo"});
    EXPECT_EQ(e.value("PredicateName"), "SQLExecDirect");
    EXPECT_EQ(e.value("StatementString"), text);
    EXPECT_EQ(e.value("SqlState"), "42S02");
    // The driver's native error number is given as text, like every value of the exception.
    EXPECT_EQ(e.value("NativeErrorCode"), "208");
    EXPECT_TRUE(e.value("NativeErrorMessage").contains("NO_SUCH_TABLE"));
}

// A statement that touches no rows succeeds and has no result: fetching raises, and so does
// closing the cursor, which also forgets the text.
TEST_F(ThroughStandin, NoRowsTouchedSucceedsWithoutAResult) {
    odbcStatement statement(*connection);
    const QString text = QStringLiteral("UPDATE EMPTY_ONE SET k = 1 WHERE k = 2");
    statement.execDirect(text);
    // Zero result columns is how the statement reports that there is no result set.
    EXPECT_EQ(statement.numResultCols(), 0);
    // The fetch error carries the statement text; the close error below does not, since closing
    // forgets it.
    const platform::exception fetchError = tessaly::test::raisedBy([&] { statement.fetch_nd(); });
    EXPECT_EQ(fetchError.value("PredicateName"), "SQLFetch");
    EXPECT_EQ(fetchError.value("StatementString"), text);
    const platform::exception closeError =
        tessaly::test::raisedBy([&] { statement.closeCursor(); });
    EXPECT_EQ(closeError.value("PredicateName"), "SQLCloseCursor");
    EXPECT_FALSE(closeError.has("StatementString"));
    // 24000 is ODBC's invalid cursor state: there is no open cursor to close.
    EXPECT_EQ(closeError.value("SqlState"), "24000");
    // free is still needed after both errors; otherwise TearDown finds the handle left.
    statement.free();
}

TEST_F(ThroughStandin, ColumnsWithoutRowsAndColumnNumbersOutOfRange) {
    odbcStatement statement(*connection);
    statement.execDirect(QStringLiteral("SELECT k FROM EMPTY_ONE"));
    EXPECT_EQ(statement.numResultCols(), 1);
    // Reading a column before any fetch raises 24000, because no row is current.
    EXPECT_EQ(tessaly::test::raisedBy([&] { statement.getColumnValue(1); }).value("SqlState"),
              "24000");
    EXPECT_FALSE(statement.fetch_nd());
    statement.closeCursor();
    // The same statement is reused after closeCursor, without being freed.
    statement.execDirect(QStringLiteral("SELECT i, si FROM TYPED WHERE i = 42"));
    ASSERT_TRUE(statement.fetch_nd());
    EXPECT_EQ(statement.getColumnValue(2), value(std::int32_t{-7}));
    // Column 0 is the bookmark, which is not enabled, and 3 is past the last of two columns. Both
    // give 07009, invalid descriptor index.
    for (std::uint16_t column : {0, 3}) {
        const platform::exception e =
            tessaly::test::raisedBy([&] { statement.getColumnValue(column); });
        EXPECT_EQ(e.value("PredicateName"), "SQLGetData");
        EXPECT_EQ(e.value("SqlState"), "07009");
    }
    // Only one TYPED row has i = 42, so the second fetch finds no more rows.
    EXPECT_FALSE(statement.fetch_nd());
    statement.closeCursor();
    // the cursor is closed now: a second close has nothing to close
    EXPECT_EQ(tessaly::test::raisedBy([&] { statement.closeCursor(); }).value("SqlState"), "24000");
    statement.free();
}

// A whole-number DECIMAL is read as an integer: a value beyond its range raises the driver's
// error instead of arriving cut.
TEST_F(ThroughStandin, WholeDecimalBeyondTheIntegerRangeRaises) {
    odbcStatement statement(*connection);
    const QString text = QStringLiteral("SELECT d FROM WIDE_NUMBERS");
    statement.execDirect(text);
    ASSERT_TRUE(statement.fetch_nd());
    // 2147483647 is exactly the largest 32-bit integer, so the first row still fits.
    EXPECT_EQ(statement.getColumnValue(1), value(std::int32_t{2147483647}));
    // 1000000000000 does not fit 32 bits. The error comes from the fetch itself, as the existing
    // note says, with 22003 (numeric value out of range).
    const platform::exception e = tessaly::test::raisedBy([&] { statement.fetch_nd(); });
    EXPECT_EQ(e.value("PredicateName"), "SQLFetch"); // a bound column converts in the fetch
    EXPECT_EQ(e.value("StatementString"), text);
    EXPECT_EQ(e.value("SqlState"), "22003");
    // The cursor stays open after the failed fetch, so it must still be closed and the handle
    // freed.
    statement.closeCursor();
    statement.free();
}

TEST_F(ThroughStandin, StatementAttributesAndCatalogue) {
    odbcStatement statement(*connection);
    // 60 is the query timeout in seconds, which must be accepted without raising.
    statement.setStmtAttr_integer(odbcStatement::queryTimeoutAttribute, 60);
    EXPECT_EQ(tessaly::test::raisedBy([&] {
                  // -4242 is no attribute the driver accepts, so the call raises and names
                  // SQLSetStmtAttr.
                  statement.setStmtAttr_integer(-4242, 1);
              }).value("PredicateName"),
              "SQLSetStmtAttr");
    statement.tables();
    QStringList names;
    // Column 3 of the SQLTables result is the table name. Values of other kinds, such as NULL, are
    // skipped.
    while (statement.fetch_nd())
        if (statement.getColumnValue(3).which() == value::kind::string)
            names << statement.getColumnValue(3).as<QString>();
    EXPECT_TRUE(names.contains("TYPED")) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains("LONGS")) << names.join(',').toStdString();
    statement.closeCursor();
    statement.free();
    // The handle is already gone, so a second free raises from SQLFreeHandle and the handle count
    // stays unchanged.
    EXPECT_EQ(tessaly::test::raisedBy([&] { statement.free(); }).value("PredicateName"),
              "SQLFreeHandle");
}

// The completed connection string must fit 1024 characters; a longer one raises and leaves
// the connection closed, so the same object can connect again.
TEST_F(ThroughStandin, CompletedStringLongerThanTheBuffer) {
    odbcConnection other;
    const QString base = QString::fromStdString(server->connectionString());
    // The base string plus 5 characters of ";APP=" plus 1100 'q's is longer than the
    // 1024-character buffer whatever the base is.
    const QString longString = base + QStringLiteral(";APP=") + QString(1100, u'q');
    const platform::exception e =
        tessaly::test::raisedBy([&] { other.driverConnect(nullptr, longString); });
    EXPECT_EQ(e.description(), "ODBC buffer too small to receive data");
    EXPECT_EQ(tessaly::test::valueNames(e),
              (QStringList{"AllocatedBufferSize", "NeededBufferSize"}));
    EXPECT_EQ(e.value("AllocatedBufferSize"), "1024");
    // Needed size is the length plus one for the terminating null. For example, a 70-character
    // base gives 70 + 5 + 1100 + 1 = 1176.
    EXPECT_EQ(e.value("NeededBufferSize"), QString::number(longString.size() + 1));
    EXPECT_FALSE(other.isConnected());
    // The same object connects again after the failure, which shows the failed attempt left it
    // closed instead of half open.
    EXPECT_TRUE(other.driverConnect(nullptr, base).has_value());
    EXPECT_TRUE(other.isConnected());
}

// A server that dies mid-session: the next statement raises the native ODBC exception, in
// good time, and leaves nothing allocated.
TEST_F(ThroughStandin, ServerDiesMidSession) {
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT 1")).size(), 1u);
    // The connection object still exists, but its server is gone.
    server->stop();
    const platform::exception e = tessaly::test::raisedBy([&] {
        // The statement is made inside the lambda, so it is destroyed as the exception leaves.
        // TearDown then checks that no handle stayed.
        odbcStatement statement(*connection);
        statement.execDirect(QStringLiteral("SELECT 1"));
    });
    EXPECT_EQ(e.description(), "Native ODBC exception");
    EXPECT_EQ(e.value("PredicateName"), "SQLExecDirect");
    EXPECT_EQ(e.value("StatementString"), "SELECT 1");
}

// Closing the connection frees the statements still open on it; their owners then raise
// instead of touching a freed handle.
TEST_F(ThroughStandin, DisconnectFreesOpenStatements) {
    odbcStatement open(*connection);
    open.execDirect(QStringLiteral("SELECT * FROM TYPED"));
    // The open statement is the one handle above the count taken in SetUp.
    EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore + 1);
    connection->disconnect();
    EXPECT_FALSE(connection->isConnected());
    // disconnect itself freed the statement's handle, while the odbcStatement object still exists.
    EXPECT_EQ(tessaly::test::liveStatementHandles(), liveBefore);
    // The owner raises from SQLFetch instead of touching the freed handle.
    EXPECT_EQ(tessaly::test::raisedBy([&] { open.fetch_nd(); }).value("PredicateName"), "SQLFetch");
    // A new statement on the closed connection fails at SQLAllocHandle, as on a connection never
    // opened.
    EXPECT_EQ(
        tessaly::test::raisedBy([&] { odbcStatement another(*connection); }).value("PredicateName"),
        "SQLAllocHandle");
}

} // namespace
