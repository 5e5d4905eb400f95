// The stand-in through the real client stack: unixODBC, the FreeTDS driver, TCP.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <thread>

#include "Loopback.h"
#include "OdbcClient.h"
#include "Server.h"
#include "StandinFixture.h"
#include "WireTestSupport.h"

using namespace standin::tds::test;
using tessaly::test::StandinServer;

namespace {

// True when a single record carries both the native number and the text; a number from one record
// and text from another do not match.
bool anyDiagnostic(const std::vector<Diagnostic>& d, long native, const std::string& message) {
    for (const auto& x : d)
        if (x.native == native && x.message.find(message) != std::string::npos)
            return true;
    return false;
}

// One record per line, for failure messages.
std::string describe(const std::vector<Diagnostic>& d) {
    std::string out;
    for (const auto& x : d)
        out += "[" + x.state + "] (" + std::to_string(x.native) + ") " + x.message + "\n";
    return out;
}

// A DSN connection string that gives its own user and password.
std::string credentials(const std::string& user, const std::string& password) {
    return "DSN=TESS_SQL;UID=" + user + ";PWD=" + password;
}

TEST(OdbcLogin, GoodAndBadLogins) {
    StandinServer server("CREATE TABLE t (a INT)", false);
    // native 0 marks a login that must succeed; any other case must fail with a record holding
    // both native and message.
    struct Case {
        const char* what;
        std::string connection;
        long native; // 0: the login succeeds
        std::string message;
    } cases[] = {
        {"right password", server.connectionString(), 0, ""},
        {"wrong password", credentials(server.user(), server.password() + "x"), 18456,
         "Login failed for user '" + server.user() + "'."},
        {"unknown user", credentials("nobody", server.password()), 18456,
         "Login failed for user 'nobody'."},
        {"unknown database", server.connectionString() + ";Database=NOSUCH", 4060,
         "Cannot open database"},
    };
    for (const auto& c : cases) {
        if (c.native == 0) {
            OdbcClient client(c.connection);
            EXPECT_EQ(client.query("SELECT 1 + 1").at(0).at(0), "2") << c.what;
            continue;
        }
        // The constructor throwing is the refusal; reaching ADD_FAILURE means the login went
        // through.
        try {
            OdbcClient client(c.connection);
            ADD_FAILURE() << c.what << ": logged in";
        } catch (const OdbcFailure& e) {
            EXPECT_TRUE(anyDiagnostic(e.diagnostics, c.native, c.message))
                << c.what << "\n"
                << describe(e.diagnostics);
        }
    }
    // the server is still there for a good login after the refused ones
    OdbcClient client(server.connectionString());
    EXPECT_EQ(client.query("SELECT 7").at(0).at(0), "7");
}

TEST(OdbcLogin, ClientRequiringEncryptionIsRefusedClearly) {
    StandinServer server("CREATE TABLE t (a INT)", false);
    // This DSN line makes the driver insist on encryption. The connect must fail, and the server
    // log must say why.
    server.writeOdbcIni("Encryption = require");
    EXPECT_THROW(OdbcClient client(server.connectionString()), OdbcFailure);
    EXPECT_NE(server.serverLog().find("requires encryption"), std::string::npos)
        << server.serverLog();
}

TEST(OdbcTypes, EveryDeclaredTypeRoundTripsWithNulls) {
    // One row of boundary values and one row of NULLs. Non-ASCII text is built with char() and ||
    // so the SQL itself stays ASCII.
    StandinServer server(R"(
CREATE TABLE v (
  i INT, si SMALLINT, ti TINYINT, b BIT, bi BIGINT, d DECIMAL(12,3), f FLOAT, r REAL,
  c CHAR(4), vc VARCHAR(20), nc NCHAR(3), nv NVARCHAR(20), bin BINARY(3), vb VARBINARY(8),
  dt DATETIME, da DATE, tm TIME)
GO
INSERT INTO v VALUES (-2147483648, -32768, 255, 1, 9223372036854775807, -123456789.125, 0.5,
  1.25, 'ab', 'caf' || char(233), 'x', 'Gr' || char(252) || char(223) || char(8364) || char(128512),
  x'0102', x'00ff10', '2024-01-02 13:45:09.123', '2024-02-29', '23:59:58.1234567')
GO
INSERT INTO v VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL, NULL, NULL)
)",
                         false);
    OdbcClient client(server.connectionString());
    SQLHSTMT stmt = client.newStatement();
    OdbcClient::execute(stmt, "SELECT * FROM v");
    auto columns = OdbcClient::describe(stmt);
    Rows rows = OdbcClient::fetchAll(stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    // Per column, the SQL type SQLDescribeColW reports and the text SQLGetData returns.
    // Fixed-width CHAR(4) and NCHAR(3) come back space-padded ("ab" becomes "ab  "). BINARY(3)
    // comes back zero-padded, and binary is read as hex text (x'0102' becomes "010200").
    struct Expected {
        SQLSMALLINT type;
        const char* text;
    } expected[] = {
        {SQL_INTEGER, "-2147483648"},
        {SQL_SMALLINT, "-32768"},
        {SQL_TINYINT, "255"},
        {SQL_BIT, "1"},
        {SQL_BIGINT, "9223372036854775807"},
        {SQL_NUMERIC, "-123456789.125"}, // as the driver reports any decimal column
        {SQL_DOUBLE, "0.5"},
        {SQL_REAL, "1.25"},
        {SQL_CHAR, "ab  "},
        {SQL_VARCHAR, "caf\xC3\xA9"},
        {SQL_WCHAR, "x  "},
        {SQL_WVARCHAR, "Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {SQL_BINARY, "010200"},
        {SQL_VARBINARY, "00ff10"},
        {SQL_TYPE_TIMESTAMP, "2024-01-02 13:45:09.123"},
        {SQL_TYPE_DATE, "2024-02-29"},
        {-154 /* SQL_SS_TIME2 */, "23:59:58.1234567"},
    };
    ASSERT_EQ(columns.size(), std::size(expected));
    ASSERT_EQ(rows.size(), 2u);
    // Columns are compared by position, so expected must follow the table's column order.
    for (std::size_t k = 0; k < columns.size(); ++k) {
        EXPECT_EQ(columns[k].type, expected[k].type) << columns[k].name;
        EXPECT_EQ(rows[0][k], expected[k].text) << columns[k].name;
        EXPECT_FALSE(rows[1][k].has_value()) << columns[k].name << " should be NULL";
    }
}

TEST(OdbcTypes, LongValuesArriveWhole) {
    // Each value is far larger than fetchAll's 1024-unit chunk, so it comes back over many
    // SQLGetData calls.
    StandinServer server("CREATE TABLE big (t NVARCHAR(MAX), v VARCHAR(MAX), b VARBINARY(MAX))",
                         false);
    OdbcClient client(server.connectionString());
    // hex(zeroblob(60000)) is 120000 zeros, so replacing each '00' gives 60000 two-character
    // pairs, 120000 characters in all; v likewise becomes 100000 characters of 'ab'. An INSERT has
    // no result columns, so query returns no rows here.
    client.query("INSERT INTO big VALUES (replace(hex(zeroblob(60000)), '00', 'x' || char(233)),"
                 " replace(hex(zeroblob(50000)), '00', 'ab'), zeroblob(70000))");
    Rows rows = client.query("SELECT length(t), t, v, length(b) FROM big");
    ASSERT_EQ(rows.size(), 1u);
    std::string expectedText;
    for (int k = 0; k < 60000; ++k)
        expectedText += "x\xC3\xA9";
    EXPECT_EQ(rows[0][0], "120000");
    EXPECT_EQ(rows[0][1], expectedText);
    // v is ASCII, so its 100000 characters are 100000 UTF-8 bytes.
    EXPECT_EQ(rows[0][2]->size(), 100000u);
    EXPECT_EQ(rows[0][3], "70000");
}

TEST(OdbcResults, RowCountsAndSeveralResults) {
    StandinServer server("CREATE TABLE t (a INT)\nGO\nINSERT INTO t VALUES (1), (2), (3)", false);
    OdbcClient client(server.connectionString());
    // Rows 2 and 3 match a > 1, so there is one result with count 2; the table then holds 1, 3 and
    // 4.
    EXPECT_EQ(client.rowCounts("UPDATE t SET a = a + 1 WHERE a > 1"), std::vector<long>{2});
    // With NOCOUNT on, the single result reports -1, meaning no count.
    EXPECT_EQ(client.rowCounts("SET NOCOUNT ON; UPDATE t SET a = a + 1"), std::vector<long>{-1});
    SQLHSTMT stmt = client.newStatement();
    // Two result sets on one statement: three rows, then one row, then SQL_NO_DATA from
    // SQLMoreResults.
    OdbcClient::execute(stmt, "SELECT a FROM t ORDER BY a; SELECT 'two', 2");
    EXPECT_EQ(OdbcClient::fetchAll(stmt).size(), 3u);
    ASSERT_EQ(SQLMoreResults(stmt), SQL_SUCCESS);
    Rows second = OdbcClient::fetchAll(stmt);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0][0], "two");
    EXPECT_EQ(SQLMoreResults(stmt), SQL_NO_DATA);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST(OdbcResults, PreparedStatementRunsAgainAndAgain) {
    StandinServer server("CREATE TABLE t (a INT)\nGO\nINSERT INTO t VALUES (1), (2)", false);
    OdbcClient client(server.connectionString());
    SQLHSTMT stmt = client.newStatement();
    auto text = wide("SELECT a FROM t ORDER BY a");
    // Prepared once, then run three times.
    OdbcClient::check(SQLPrepareW(stmt, text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt, "prepare");
    Rows expected{{"1"}, {"2"}};
    for (int round = 0; round < 3; ++round) {
        OdbcClient::check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "execute");
        EXPECT_EQ(OdbcClient::fetchAll(stmt), expected) << round;
        // The cursor is closed before the next SQLExecute on the same statement.
        SQLCloseCursor(stmt);
        // each run sees the table as it is then
        std::string next = std::to_string(3 + round);
        client.query("INSERT INTO t VALUES (" + next + ")");
        // Round 0 sees 1 and 2, round 1 also sees 3, and round 2 also sees 4; the 5 inserted last
        // is never read.
        expected.push_back({next});
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST(OdbcResults, BoundParametersArriveAsValues) {
    StandinServer server("CREATE TABLE p (i INT, t NVARCHAR(40), v VARCHAR(40), d FLOAT)", false);
    OdbcClient client(server.connectionString());
    SQLHSTMT stmt = client.newStatement();
    // The bound buffers are locals that stay alive until execute has sent them.
    SQLINTEGER number = -41;
    // A quote and -- inside the value show that it arrives as data, not as SQL text.
    auto text = wide("it's \xC3\xA9 -- not SQL");
    char narrowText[] = "plain 'text'"; // ASCII: the driver sends 8-bit text unconverted
    SQLDOUBLE real = 2.5;
    // nts works because the text buffers are NUL-terminated, with wide() adding the terminator.
    // null makes parameter 4 NULL whatever real holds, hence nullopt in the last column.
    SQLLEN zero = 0, nts = SQL_NTS, null = SQL_NULL_DATA;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &number, 0, &zero);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, text.data(), 0,
                     &nts);
    SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, narrowText, 0, &nts);
    SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &real, 0, &null);
    OdbcClient::execute(stmt, "INSERT INTO p VALUES (?, ?, ?, ?)");
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    EXPECT_EQ(client.query("SELECT i, t, v, d FROM p"),
              (Rows{{"-41", "it's \xC3\xA9 -- not SQL", "plain 'text'", std::nullopt}}));
}

TEST(OdbcErrors, NumbersAndTextsReachTheClient) {
    StandinServer server("CREATE TABLE t (a INT)", false);
    OdbcClient client(server.connectionString());
    // Each failing statement must reach the client with its native number and text, and after each
    // one the same connection must still answer.
    struct Case {
        const char* sql;
        long native;
        const char* message;
    } cases[] = {
        {"SELECT * FROM nosuch", 208, "Invalid object name 'nosuch'."},
        {"EXEC no_such_procedure 1", 2812, "Could not find stored procedure 'no_such_procedure'."},
        {"SELEC 1", 102, "Incorrect syntax near"},
    };
    for (const auto& c : cases) {
        try {
            client.query(c.sql);
            ADD_FAILURE() << c.sql << " succeeded";
        } catch (const OdbcFailure& e) {
            EXPECT_TRUE(anyDiagnostic(e.diagnostics, c.native, c.message))
                << c.sql << "\n"
                << describe(e.diagnostics);
        }
        // the connection goes on after each
        EXPECT_EQ(client.query("SELECT count(*) FROM t").at(0).at(0), "0");
    }
}

TEST(OdbcCatalogue, TablesAreListed) {
    StandinServer server("CREATE TABLE alpha (a INT)\nGO\nCREATE TABLE beta (b NVARCHAR(5))",
                         false);
    OdbcClient client(server.connectionString());
    SQLHSTMT stmt = client.newStatement();
    // All-null arguments list every table. The third column of the result is TABLE_NAME, which may
    // be NULL.
    OdbcClient::check(SQLTablesW(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
                      SQL_HANDLE_STMT, stmt, "SQLTables");
    Rows rows = OdbcClient::fetchAll(stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    std::vector<std::string> names;
    for (const auto& r : rows)
        if (r.size() > 2 && r[2])
            names.push_back(*r[2]);
    EXPECT_NE(std::find(names.begin(), names.end(), "alpha"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "beta"), names.end());

    // the driver sends its catalogue calls with named parameters
    stmt = client.newStatement();
    auto table = wide("beta");
    // beta has one column, so there is one row; its fourth field is COLUMN_NAME.
    OdbcClient::check(SQLColumnsW(stmt, nullptr, 0, nullptr, 0, table.data(), SQL_NTS, nullptr, 0),
                      SQL_HANDLE_STMT, stmt, "SQLColumns");
    Rows columns = OdbcClient::fetchAll(stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].at(3), "b");
}

// 200000 rows, far more than the five that are read, so rows are still pending when the cancel is
// sent.
const char* manyRows = "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < "
                       "200000) SELECT k, 'row number ' || k FROM n";

TEST(OdbcCancel, CancelWithRowsPendingLeavesTheConnectionUsable) {
    // The server runs with --verbose 2, and the last check expects its log to report the cancel.
    StandinServer server("CREATE TABLE t (a INT)", false, {"--verbose", "2"});
    OdbcClient client(server.connectionString());
    for (int round = 0; round < 3; ++round) {
        SQLHSTMT stmt = client.newStatement();
        OdbcClient::execute(stmt, manyRows);
        Rows first = OdbcClient::fetchAll(stmt, 5);
        ASSERT_EQ(first.size(), 5u);
        EXPECT_EQ(first[4][1], "row number 5");
        // Cancel while rows are pending, then close the cursor and free the handle before the same
        // connection runs a new query.
        OdbcClient::check(SQLCancel(stmt), SQL_HANDLE_STMT, stmt, "SQLCancel");
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        // The answer differs per round, so a stale row left from an earlier round cannot pass.
        EXPECT_EQ(client.query("SELECT 'after ' || " + std::to_string(round)).at(0).at(0),
                  "after " + std::to_string(round));
    }
    EXPECT_NE(server.serverLog().find("cancelled by the client"), std::string::npos)
        << server.serverLog();
}

TEST(OdbcCancel, QueryTimeoutStopsALongStatementThatSendsNothing) {
    StandinServer server("CREATE TABLE t (a INT)", false);
    OdbcClient client(server.connectionString());
    SQLHSTMT stmt = client.newStatement();
    // A one-second query timeout. The recursive count below yields nothing until it reaches 10^12,
    // so only the timeout can end it.
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0);
    auto start = std::chrono::steady_clock::now();
    try {
        OdbcClient::execute(stmt, "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n "
                                  "WHERE k < 1000000000000) SELECT count(*) FROM n");
        ADD_FAILURE() << "the statement was not stopped";
    } catch (const OdbcFailure& e) {
        ASSERT_FALSE(e.diagnostics.empty());
        // HYT00 is ODBC's timeout state; the 10-second bound leaves room above the one-second
        // timeout.
        EXPECT_EQ(e.diagnostics[0].state, "HYT00") << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    EXPECT_EQ(client.query("SELECT 'still here'").at(0).at(0), "still here");
}

// True when the server closes the socket within the time given.
bool closedByServer(int fd, std::chrono::milliseconds within) {
    char buf[4096];
    auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waits 50 ms at a time until the deadline. Data that arrives is read and dropped; only
        // end of stream or a receive error counts as closed.
        if (::poll(&p, 1, 50) > 0) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return true;
        }
    }
    return false;
}

TEST(OdbcRobustness, GarbageAndStalledClientsDoNotDisturbAGoodConnection) {
    StandinServer server("CREATE TABLE t (a INT)\nGO\nINSERT INTO t VALUES (42)", false);
    OdbcClient good(server.connectionString());

    // The stalled socket stays open for the whole test, alongside every other connection.
    int stalled = rawConnect(server.port()); // half a packet header, then nothing
    ASSERT_GE(stalled, 0);
    ASSERT_EQ(::send(stalled, "\x12\x01\x00", 3, 0), 3);

    const std::string garbage[] = {
        "GET / HTTP/1.1\r\nHost: x\r\n\r\n",                // not TDS at all
        std::string("\x12\x01\x00\x04\x00\x00\x00\x00", 8), // shorter than its own header
        std::string("\x12\x01\x00\x0e\x00\x00\x00\x00\x01\x00\x40\x00\x01\xff",
                    14),                                                     // option
                                                                             // beyond the packet
        std::string("\x10\x01\x00\x0c\x00\x00\x00\x00\x00\x01\x00\x00", 12), // a bogus login
    };
    // stop ends the worker. goodQueries counts its right answers, and wrongAnswers counts its
    // wrong answers and any exception.
    std::atomic<bool> stop{false};
    std::atomic<int> goodQueries{0};
    std::atomic<int> wrongAnswers{0};
    std::thread worker([&] { // a second good client, busy all the while
        try {
            OdbcClient other(server.connectionString());
            // After stop the worker keeps running until it has 20 right answers, so it has been
            // busy enough however fast the garbage is handled.
            while (!stop || goodQueries < 20) {
                if (other.query("SELECT a FROM t").at(0).at(0) == "42")
                    ++goodQueries;
                else
                    ++wrongAnswers;
            }
        } catch (const std::exception&) {
            ++wrongAnswers;
        }
    });
    for (const auto& g : garbage) {
        int fd = rawConnect(server.port());
        ASSERT_GE(fd, 0);
        // MSG_NOSIGNAL keeps a connection the server has already reset from raising SIGPIPE.
        ASSERT_EQ(::send(fd, g.data(), g.size(), MSG_NOSIGNAL), static_cast<ssize_t>(g.size()));
        // The server must close each garbage connection within 5 seconds, and the first good
        // client must still answer after each one.
        EXPECT_TRUE(closedByServer(fd, std::chrono::seconds(5))) << "garbage kept open";
        ::close(fd);
        EXPECT_EQ(good.query("SELECT a FROM t").at(0).at(0), "42");
    }
    stop = true;
    worker.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
    // A fresh login after all the garbage still gets the right answer.
    EXPECT_EQ(OdbcClient(server.connectionString()).query("SELECT a + 1 FROM t").at(0).at(0), "43");
    ::close(stalled);
    // The server must have logged the garbage as a protocol error.
    EXPECT_NE(server.serverLog().find("protocol error"), std::string::npos) << server.serverLog();
}

TEST(OdbcConcurrency, ManyConnectionsAtOnceEachGetTheirOwnAnswers) {
    StandinServer server("CREATE TABLE t (a INT)", false);
    std::vector<std::thread> threads;
    std::atomic<int> right{0};
    std::vector<std::string> failures(8); // a failure escaping a thread would end the process
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&, k] {
            try {
                OdbcClient client(server.connectionString());
                for (int q = 0; q < 20; ++q) {
                    // Each answer is unique across clients because q stays below 1000: client 3,
                    // query 7 asks for 3007, so an answer delivered to the wrong connection fails
                    // the comparison.
                    std::string mine = std::to_string(k * 1000 + q);
                    if (client.query("SELECT " + mine).at(0).at(0) == mine)
                        ++right;
                }
            } catch (const OdbcFailure& e) {
                // Each thread writes only its own slot of failures, so no lock is needed; the
                // slots are read only after join.
                failures[k] = std::string(e.what()) + ": " + describe(e.diagnostics);
            } catch (const std::exception& e) {
                failures[k] = e.what();
            }
        });
    for (auto& t : threads)
        t.join();
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(failures[k], "") << "client " << k << "\n" << server.serverLog();
    // 8 clients of 20 queries each give 160 right answers.
    EXPECT_EQ(right.load(), 8 * 20);
}

// Clients that connect and never finish logging in, as many as the server takes connections,
// must not keep a real client out.
TEST(OdbcRobustness, ClientsThatNeverLogInCannotLockOutARealOne) {
    StandinServer server("CREATE TABLE t (a INT)\nGO\nINSERT INTO t VALUES (42)", false);
    OdbcClient earlier(server.connectionString()); // logged in: never made room for others
    std::vector<int> stalled;
    // Opens as many stalled sockets as Server::maxConnections, on top of the logged-in client.
    for (std::size_t k = 0; k < standin::tds::Server::maxConnections; ++k) {
        int fd = rawConnect(server.port());
        ASSERT_GE(fd, 0);
        stalled.push_back(fd);
        ASSERT_EQ(::send(fd, "\x12\x01\x00", 3, MSG_NOSIGNAL), 3); // half a pre-login header
    }
    try {
        // The new client must log in despite all the stalled ones.
        OdbcClient client(server.connectionString());
        EXPECT_EQ(client.query("SELECT a FROM t").at(0).at(0), "42");
    } catch (const OdbcFailure& e) {
        ADD_FAILURE() << "locked out: " << describe(e.diagnostics) << server.serverLog();
    }
    // The earlier logged-in client is still served.
    EXPECT_EQ(earlier.query("SELECT a + 1 FROM t").at(0).at(0), "43");
    // the longest waiting made room; the newest stalled client is still served
    EXPECT_TRUE(closedByServer(stalled.front(), std::chrono::seconds(5)));
    // A short wait, during which the newest stalled socket must not be closed.
    EXPECT_FALSE(closedByServer(stalled.back(), std::chrono::milliseconds(100)));
    for (int fd : stalled)
        ::close(fd);
}

// The VmRSS value from /proc/<pid>/status in KiB. stol skips the spaces after the prefix and stops
// at the unit; -1 when the line or the file is missing.
long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Large requests and answers leave no memory behind once they are over, even while their
// clients stay connected: the server's resident size comes back near where it was.
TEST(OdbcRobustness, LargeRequestsGiveTheirMemoryBack) {
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer's allocator keeps freed memory in quarantine: the server's resident size
    // says nothing of what it gives back.
    GTEST_SKIP() << "measured without AddressSanitizer only";
#endif
    StandinServer server("CREATE TABLE t (a INT)", false);
    // One small query first, so the cost of the first login is already in the baseline.
    OdbcClient(server.connectionString()).query("SELECT 1");
    const long baseline = residentKiB(server.pid());
    ASSERT_GT(baseline, 0);

    constexpr int clients = 8, requests = 2;
    // 4 << 20 is 4194304 characters.
    const std::string big(4 << 20, 'x'); // 8 MiB on the wire each way, as UTF-16
    std::atomic<int> right{0};
    // answered lets the main thread measure once every client is done or has failed; measured
    // keeps the clients connected until then.
    std::latch answered(clients), measured(1);
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k)
        threads.emplace_back([&] {
            try {
                OdbcClient client(server.connectionString());
                for (int q = 0; q < requests; ++q)
                    right += client.query("SELECT '" + big + "'").at(0).at(0) == big;
                answered.count_down();
                measured.wait(); // connected until the server has been looked at
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                answered.count_down();
            }
        });
    answered.wait();
    EXPECT_EQ(right.load(), clients * requests);
    // Without giving memory back the server would keep about 25 MB per client here.
    const long bound = baseline + 48 * 1024;
    long resident = residentKiB(server.pid());
    // Up to 100 waits of 50 ms, five seconds at most, for the size to drop below the bound.
    for (int tries = 0; resident > bound && tries < 100; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the last trims may lag
        resident = residentKiB(server.pid());
    }
    // Only now may the clients disconnect, so the measurement was taken with all of them still
    // connected.
    measured.count_down();
    for (auto& t : threads)
        t.join();
    EXPECT_LE(resident, bound) << "resident " << resident << " KiB, " << baseline
                               << " KiB before the large requests";
}

// A flood of clients that connect and send junk, or nothing, leaves a few lines in the log,
// not a few for each: the first report of each kind, and the count of the others.
TEST(OdbcRobustness, JunkConnectionsLeaveTheLogBounded) {
    StandinServer server("CREATE TABLE t (a INT)\nGO\nINSERT INTO t VALUES (42)", false);
    // Only the log's growth from this point on is measured.
    const std::size_t before = server.serverLog().size();
    const std::string junk = "GET / HTTP/1.1\r\n\r\n";
    for (int k = 0; k < 1000; ++k) {
        int fd = rawConnect(server.port());
        ASSERT_GE(fd, 0);
        // Even rounds send an HTTP request and odd rounds close their sending side without a byte:
        // 500 of each.
        if (k % 2 == 0)
            ASSERT_EQ(::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL), ssize_t(junk.size()));
        else
            ::shutdown(fd, SHUT_WR); // says nothing and leaves
        // Each connection must be closed before the next one opens, so all 1000 are handled one
        // after another.
        ASSERT_TRUE(closedByServer(fd, std::chrono::seconds(5)));
        ::close(fd);
    }
    // A real client still logs in after the flood.
    OdbcClient client(server.connectionString());
    EXPECT_EQ(client.query("SELECT a FROM t").at(0).at(0), "42");

    const std::string log = server.serverLog();
    // 8000 bytes over 1000 connections is under 8 bytes each.
    EXPECT_LT(log.size() - before, 8000u) << "was about 100 bytes a connection";
    // The first connection's reports and the real client's login must still appear in the log.
    for (const char* first :
         {"connection 1 from port", "connection 1: dropped, protocol error", "logged in"})
        EXPECT_NE(log.find(first), std::string::npos) << first << "\n" << log;
}

} // namespace
