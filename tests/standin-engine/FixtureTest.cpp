// The shared stand-in fixture through the real stack: unixODBC, FreeTDS, TCP, the server.

#include "StandinFixture.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

// A bare ODBC connection, enough to see what the fixture's DSN reaches.
class Odbc {
public:
    // The ODBC 3 version is set on the environment before the connection handle is allocated, as
    // ODBC 3 requires.
    Odbc() {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    }
    // Disconnects only after a successful connect, and frees the connection handle before its
    // environment.
    ~Odbc() {
        if (connected_)
            SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    bool connect(const std::string& connectionString) {
        SQLCHAR out[1024];
        SQLSMALLINT outLength = 0;
        // NOPROMPT with no window: missing details fail instead of asking. The completed
        // connection string lands in out and is not used.
        auto rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, out,
                                   sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
        connected_ = SQL_SUCCEEDED(rc);
        return connected_;
    }
    // The first result's rows as texts; nothing when the statement fails.
    std::optional<std::vector<std::vector<std::string>>> query(const std::string& sql) {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        std::optional<std::vector<std::vector<std::string>>> rows;
        // Gives nullopt when execution fails, and an empty vector when it succeeds with no rows.
        if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
            rows.emplace();
            SQLSMALLINT columns = 0;
            SQLNumResultCols(stmt, &columns);
            while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                std::vector<std::string> row;
                for (SQLSMALLINT c = 1; c <= columns; ++c) {
                    char buffer[512];
                    SQLLEN length = 0;
                    // Values longer than 511 characters are cut to fit the buffer, and a NULL
                    // becomes "NULL".
                    SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &length);
                    row.push_back(length == SQL_NULL_DATA ? "NULL" : buffer);
                }
                rows->push_back(row);
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows;
    }

    // The first column of the first row of a statement with one text parameter.
    std::optional<std::string> queryWith(const std::string& sql, const std::string& argument) {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        std::optional<std::string> value;
        // length is both the buffer length and the indicator, so exactly the argument's bytes are
        // sent and no terminator is needed.
        SQLLEN length = SQLLEN(argument.size());
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 200, 0,
                         (SQLPOINTER)argument.c_str(), length, &length);
        if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(stmt))) {
            char buffer[512];
            SQLLEN got = 0;
            SQLGetData(stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &got);
            value = buffer;
        } else {
            // On failure, the first diagnostic record goes into the test failure and nullopt is
            // returned.
            SQLCHAR state[6] = {}, message[512] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT size = 0;
            SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof message, &size);
            ADD_FAILURE() << sql << ": [" << state << "] " << native << " " << message;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return value;
    }

    // TABLE_NAME of every row SQLTables gives for tables of any name.
    std::vector<std::string> tables() {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        std::vector<std::string> names;
        // Null catalogue and schema, "%" for the name and only the type TABLE, so views are not
        // listed.
        if (SQL_SUCCEEDED(SQLTables(stmt, nullptr, 0, nullptr, 0, (SQLCHAR*)"%", SQL_NTS,
                                    (SQLCHAR*)"TABLE", SQL_NTS)))
            while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                char buffer[256];
                SQLLEN length = 0;
                // Column 3 of the SQLTables result is TABLE_NAME.
                SQLGetData(stmt, 3, SQL_C_CHAR, buffer, sizeof buffer, &length);
                names.push_back(buffer);
            }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return names;
    }

private:
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
    bool connected_ = false;
};

TEST(StandinFixture, ServesTheSampleDatabaseThroughTheDsn) {
    // The default server includes the sample database.
    StandinServer server;
    EXPECT_GT(server.port(), 0);
    // The connection string names the DSN, the login and a password field.
    EXPECT_NE(server.connectionString().find("DSN=TESS_SQL;UID=" + server.user() + ";PWD="),
              std::string::npos);
    Odbc odbc;
    ASSERT_TRUE(odbc.connect(server.connectionString())) << server.serverLog();
    // A procedure from the sample. Column 4 of both rows is checked, and the C++ literal "\\seq"
    // stands for the text \seq.
    auto rows = odbc.query("EXEC CHECK_RULES1_MAIN 'p'");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1][4], "\\seq");
    EXPECT_EQ((*rows)[0][4], "p");
    // The formula goes through a bound parameter, not as inlined text.
    EXPECT_EQ(odbc.queryWith("SELECT FORMULA_ID FROM SAMPLE_FORMULA WHERE FORMULA = ?",
                             "p \\lor \\neg p"),
              "2")
        << "a parameterised statement";
    auto tables = odbc.tables();
    EXPECT_NE(std::find(tables.begin(), tables.end(), "RULES"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "UNIFIER"), tables.end());
    // The engine's own standin_procedures table must not show up among the user tables.
    EXPECT_EQ(std::find(tables.begin(), tables.end(), "standin_procedures"), tables.end());
}

TEST(StandinFixture, ExtraSqlWithoutSampleAndWrongPasswordRefused) {
    // The extra SQL comes first, and false leaves the sample out.
    StandinServer server("CREATE TABLE ONLY_MINE (A INT);\nINSERT INTO ONLY_MINE VALUES (7);",
                         false);
    {
        Odbc odbc;
        ASSERT_TRUE(odbc.connect(server.connectionString()));
        auto rows = odbc.query("SELECT A FROM ONLY_MINE");
        ASSERT_TRUE(rows);
        EXPECT_EQ((*rows)[0][0], "7");
        EXPECT_FALSE(odbc.query("SELECT * FROM RULES")) << "no sample tables were asked for";
    }
    Odbc wrong;
    // A password with a prefix added is refused.
    EXPECT_FALSE(
        wrong.connect("DSN=TESS_SQL;UID=" + server.user() + ";PWD=not" + server.password()));
    // The password is nowhere in the data folder in clear.
    std::ifstream users(server.dir() / "users");
    std::string content((std::istreambuf_iterator<char>(users)), {});
    // The login is in the file, but its password is not there in clear.
    ASSERT_NE(content.find(server.user()), std::string::npos) << "the file holds the login";
    EXPECT_EQ(content.find(server.password()), std::string::npos);
}

TEST(StandinFixture, StopKillsTheServerAndTheFolderGoesAway) {
    std::filesystem::path dir;
    {
        StandinServer server;
        dir = server.dir();
        Odbc odbc;
        ASSERT_TRUE(odbc.connect(server.connectionString()));
        // Stops the server while this connection is still open.
        server.stop();
        EXPECT_FALSE(odbc.query("SELECT 1")) << "the server is gone";
        Odbc again;
        // After stop, a new connection is refused as well.
        EXPECT_FALSE(again.connect(server.connectionString()));
    }
    // Once the server object is destroyed, its data folder is gone.
    EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(StandinFixture, BadExtraSqlFailsWithTheReason) {
    try {
        // A broken script makes the constructor throw, with the engine's message in the text.
        StandinServer server("CREATE TABLE (");
        FAIL() << "a broken script must not give a server";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Incorrect syntax"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace tessaly::test
