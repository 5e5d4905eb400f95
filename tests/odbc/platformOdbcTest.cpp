// The ODBC layer without a server: the kinds of column values, the native ODBC exception as
// the driver manager and the FreeTDS driver really raise it, and statement handles that are
// never left behind.

#include "StatementHandles.h"
#include "odbcTestSupport.h"
#include "platform/odbc/columnBinding.h"
#include "platform/odbc/nativeException.h"
#include "platform/odbc/odbcConnection.h"
#include "platform/odbc/odbcStatement.h"
#include "platform/odbc/wideText.h"

#include <sqlext.h>

using platform::odbcConnection;
using platform::odbcStatement;
using platform::value;
namespace vk = platform::valueKinds;

namespace {

struct sqlTypeCase {
    const char* name;
    SQLSMALLINT sqlType;
    SQLSMALLINT decimalDigits;
    value::kind expected;
};

// The column binding by SQL type: what a column of each type delivers.
TEST(ColumnBinding, KindFollowsTheSqlType) {
    using k = value::kind;
    const sqlTypeCase cases[] = {
        {"NUMERIC(10,2)", SQL_NUMERIC, 2, k::real},
        {"DECIMAL(5,1)", SQL_DECIMAL, 1, k::real},
        {"NUMERIC(10,0)", SQL_NUMERIC, 0, k::integer},
        {"DECIMAL(18,0)", SQL_DECIMAL, 0, k::integer},
        {"FLOAT", SQL_FLOAT, 0, k::real},
        {"REAL", SQL_REAL, 0, k::real},
        {"DOUBLE", SQL_DOUBLE, 0, k::real},
        {"INTEGER", SQL_INTEGER, 0, k::integer},
        {"SMALLINT", SQL_SMALLINT, 0, k::integer},
        {"TINYINT", SQL_TINYINT, 0, k::integer},
        {"BIT", SQL_BIT, 0, k::integer},
        {"BIGINT", SQL_BIGINT, 0, k::integer64},
        {"CHAR", SQL_CHAR, 0, k::string8},
        {"VARCHAR", SQL_VARCHAR, 0, k::string8},
        {"LONGVARCHAR", SQL_LONGVARCHAR, 0, k::string8},
        {"WCHAR", SQL_WCHAR, 0, k::string},
        {"WVARCHAR", SQL_WVARCHAR, 0, k::string},
        {"WLONGVARCHAR", SQL_WLONGVARCHAR, 0, k::string},
        {"GUID (not named: text)", SQL_GUID, 0, k::string},
        {"sql_variant (not named: text)", -150, 0, k::string},
        {"BINARY", SQL_BINARY, 0, k::binary},
        {"VARBINARY", SQL_VARBINARY, 0, k::binary},
        {"LONGVARBINARY", SQL_LONGVARBINARY, 0, k::binary},
        {"DATETIME", SQL_DATETIME, 0, k::localTimeValue},
        {"TYPE_DATE", SQL_TYPE_DATE, 0, k::localTimeValue},
        {"TYPE_TIME", SQL_TYPE_TIME, 0, k::localTimeValue},
        {"TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP, 3, k::localTimeValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::odbc::kindForSqlType(c.sqlType, c.decimalDigits), c.expected);
    }
}

// Every wide text from the driver (column values, diagnostics, the completed connection
// string) is read by one helper, counted or up to its null; a leading U+FEFF or U+FFFE is a
// character like any other, not a byte-order mark.
TEST(WideText, ComesAsTheDriverGaveIt) {
    const std::u16string cases[] = {
        u"\uFEFFp \\lor q", u"\uFFFEp \\lor q", u"\uFEFF", u"\uFFFE\uFEFF", u"p\uFEFF", u"",
    };
    for (const std::u16string& units : cases) {
        const QString expected = QStringView(units).toString();
        SCOPED_TRACE(expected.toStdString());
        const auto* wide = reinterpret_cast<const SQLWCHAR*>(units.c_str());
        EXPECT_EQ(platform::odbc::fromWide(wide), expected);
        EXPECT_EQ(platform::odbc::fromWide(wide, qsizetype(units.size())), expected);
        // counted: a shorter count stops there, whatever follows
        if (!units.empty()) {
            EXPECT_EQ(platform::odbc::fromWide(wide, 1), expected.left(1));
        }
    }
}

// The alternatives stand in the platform's order, and the generic text names the kind.
TEST(Value, AlternativesInPlatformOrderWithGenericText) {
    struct kindCase {
        value v;
        value::kind kind;
        QString text;
    };
    const kindCase cases[] = {
        {value(), value::kind::none, "none()"},
        {value(true), value::kind::boolean, "boolean(true)"},
        {value(std::uint64_t{18446744073709551615u}), value::kind::unsigned64,
         "unsigned64(18446744073709551615)"},
        {value(std::int64_t{-9000000000}), value::kind::integer64, "integer64(-9000000000)"},
        {value(std::uint32_t{7}), value::kind::unsigned32, "unsigned(7)"},
        {value(std::int32_t{-12}), value::kind::integer, "integer(-12)"},
        {value(2.5), value::kind::real, "real(2.5)"},
        {value(QChar(u'x')), value::kind::character, "char(\"x\")"},
        {value(QStringLiteral("a \"q\"")), value::kind::string, "string(\"a \\\"q\\\"\")"},
        {value(QByteArray("ab")), value::kind::string8, "string8(\"ab\")"},
        {value(vk::binary{QByteArray("\x01\xff", 2)}), value::kind::binary, "binary($[01,FF])"},
        {value(vk::binaryNonAtomic{}), value::kind::binaryNonAtomic, "binaryNonAtomic($[])"},
        {value(vk::object{"o"}), value::kind::object, "object(\"o\")"},
        {value(vk::handle{42}), value::kind::handle, "handle(42)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.v.which(), c.kind);
        EXPECT_EQ(c.v.genericText(), c.text);
    }
    EXPECT_EQ(
        value(vk::localTimeValue{QDateTime(QDate(2024, 2, 29), QTime(14, 5, 9))}).genericText(),
        "localTimeValue(2024-02-29T14:05:09.000)");
}

class NativeOdbcException : public ::testing::Test {
protected:
    tessaly::test::IsolatedOdbcConfig config;
};

platform::exception connectFailure(const QString& connectionString) {
    odbcConnection connection;
    try {
        connection.driverConnect(nullptr, connectionString);
    } catch (const platform::exception& e) {
        EXPECT_FALSE(connection.isConnected());
        return e;
    }
    ADD_FAILURE() << "the driver connect did not raise";
    return platform::exception(QString());
}

// The driver manager's own refusal: no such data source.
TEST_F(NativeOdbcException, UnknownDataSourceFromTheDriverManager) {
    const platform::exception e = connectFailure(QStringLiteral("DSN=NO_SUCH_SOURCE;UID=a"));
    EXPECT_EQ(e.description(), "Native ODBC exception");
    EXPECT_EQ(tessaly::test::valueNames(e),
              (QStringList{"PredicateName", "SqlState", "NativeErrorCode", "NativeErrorMessage"}));
    EXPECT_EQ(e.value("PredicateName"), "SQLDriverConnect");
    EXPECT_EQ(e.value("SqlState"), "IM002");
    EXPECT_FALSE(e.value("NativeErrorMessage").isEmpty());
}

// The FreeTDS driver finds nobody listening: its records all arrive, the first in the named
// values and the further ones in FieldInfo.
TEST_F(NativeOdbcException, NoServerFromTheDriverWithEveryRecord) {
    const platform::exception e =
        connectFailure(tessaly::test::driverStringTo(tessaly::test::closedLoopbackPort()));
    EXPECT_EQ(e.value("PredicateName"), "SQLDriverConnect");
    EXPECT_FALSE(e.has("StatementString"));
    EXPECT_EQ(e.value("SqlState"), "08S01") << e.fullText().toStdString();
    // FreeTDS gives two records here: "Unable to connect: ..." and "... to data source".
    EXPECT_EQ(tessaly::test::valueNames(e),
              (QStringList{"PredicateName", "SqlState", "NativeErrorCode", "NativeErrorMessage",
                           "FieldInfo"}))
        << e.fullText().toStdString();
    EXPECT_TRUE(e.value("FieldInfo").startsWith(u'[')) << e.fullText().toStdString();
    EXPECT_TRUE(e.value("FieldInfo").contains(QStringLiteral("[FreeTDS]")))
        << e.fullText().toStdString();
}

// A statement cannot be made on a connection that is not open, and nothing stays allocated.
TEST_F(NativeOdbcException, StatementOnAnUnopenedConnection) {
    odbcConnection connection;
    const long before = tessaly::test::liveStatementHandles();
    try {
        odbcStatement statement(connection);
        FAIL() << "a statement was made on an unopened connection";
    } catch (const platform::exception& e) {
        EXPECT_EQ(e.value("PredicateName"), "SQLAllocHandle");
        EXPECT_FALSE(e.has("StatementString"));
        EXPECT_EQ(e.value("SqlState"), "08003");
    }
    EXPECT_EQ(tessaly::test::liveStatementHandles(), before);
}

// Disconnecting what was never connected is the driver manager's error, raised as such.
TEST_F(NativeOdbcException, DisconnectWithoutConnection) {
    odbcConnection connection;
    try {
        connection.disconnect();
        FAIL() << "disconnect of an unopened connection did not raise";
    } catch (const platform::exception& e) {
        EXPECT_EQ(e.value("PredicateName"), "SQLDisconnect");
        EXPECT_EQ(e.value("SqlState"), "08003");
    }
}

} // namespace
