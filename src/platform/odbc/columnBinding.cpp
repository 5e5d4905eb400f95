#include "columnBinding.h"

#include "platform/odbc/nativeException.h"
#include "platform/odbc/wideText.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <optional>
#include <sqlext.h>

namespace platform::odbc {

namespace {
// SQL Server's own TIME type, as its drivers (FreeTDS among them) report a TIME column.
constexpr SQLSMALLINT sqlServerTime = -154;
} // namespace

value::kind kindForSqlType(SQLSMALLINT sqlType, SQLSMALLINT decimalDigits) {
    using k = value::kind;
    switch (sqlType) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return decimalDigits > 0 ? k::real : k::integer;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return k::real;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIT:
        return k::integer;
    case SQL_BIGINT:
        return k::integer64;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return k::string8;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return k::binary;
    case SQL_DATETIME: // also the ODBC 2 SQL_DATE
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case sqlServerTime:
        return k::localTimeValue;
    default: // wide text, and every type without a kind of its own, as text
        return k::string;
    }
}

std::vector<columnBinding> bindColumns(SQLHSTMT statement, const QString* statementText) {
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(statement, &count), "SQLNumResultCols", SQL_HANDLE_STMT, statement,
          statementText);
    std::vector<columnBinding> columns;
    columns.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(std::max<SQLSMALLINT>(count, 0)); ++c) {
        columnBinding b;
        SQLULEN size = 0;
        SQLSMALLINT nameLength = 0, nullable = 0;
        check(SQLDescribeColW(statement, c, nullptr, 0, &nameLength, &b.sqlType, &size,
                              &b.decimalDigits, &nullable),
              "SQLDescribeCol", SQL_HANDLE_STMT, statement, statementText);
        b.kind = kindForSqlType(b.sqlType, b.decimalDigits);
        columns.push_back(b);
    }
    return columns;
}

namespace {

// The row is read as part of the fetch, where bound columns are converted: a failure to read
// a value is the fetch's failure, and is reported under its name.
constexpr const char* readPredicate = "SQLFetch";

struct reader {
    SQLHSTMT statement;
    SQLUSMALLINT column;
    const QString* text;

    // A fixed-size value; false for NULL.
    template <class T> bool fixed(SQLSMALLINT cType, T& out) const {
        SQLLEN indicator = 0;
        check(SQLGetData(statement, column, cType, &out, sizeof out, &indicator), readPredicate,
              SQL_HANDLE_STMT, statement, text);
        return indicator != SQL_NULL_DATA;
    }

    // A value of any length, read in parts; no result for NULL. `terminator` is the size of
    // the null the driver puts after each text part.
    std::optional<QByteArray> whole(SQLSMALLINT cType, SQLLEN terminator) const {
        char part[16384];
        const SQLLEN room = static_cast<SQLLEN>(sizeof part) - terminator;
        QByteArray bytes;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc =
                check(SQLGetData(statement, column, cType, part, sizeof part, &indicator),
                      readPredicate, SQL_HANDLE_STMT, statement, text);
            if (rc == SQL_NO_DATA)
                break; // every part has been read
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            if (indicator == SQL_NO_TOTAL || indicator > room) {
                bytes.append(part, room);
                continue;
            }
            bytes.append(part, indicator);
            break;
        }
        return bytes;
    }

    // Text of any length, read as wide characters; no result for NULL.
    std::optional<QString> wholeText() const {
        auto bytes = whole(SQL_C_WCHAR, sizeof(SQLWCHAR));
        if (!bytes)
            return std::nullopt;
        return fromWide(reinterpret_cast<const SQLWCHAR*>(bytes->constData()),
                        bytes->size() / static_cast<qsizetype>(sizeof(SQLWCHAR)));
    }
};

} // namespace

value readColumn(SQLHSTMT statement, SQLUSMALLINT column, const columnBinding& binding,
                 const QString* statementText) {
    const reader r{statement, column, statementText};
    using k = value::kind;
    switch (binding.kind) {
    case k::integer: {
        SQLINTEGER v = 0;
        return r.fixed(SQL_C_SLONG, v) ? value(std::int32_t{v}) : value();
    }
    case k::integer64: {
        SQLBIGINT v = 0;
        return r.fixed(SQL_C_SBIGINT, v) ? value(std::int64_t{v}) : value();
    }
    case k::real: {
        SQLDOUBLE v = 0;
        return r.fixed(SQL_C_DOUBLE, v) ? value(double{v}) : value();
    }
    case k::localTimeValue: {
        SQL_TIMESTAMP_STRUCT t{};
        if (!r.fixed(SQL_C_TYPE_TIMESTAMP, t))
            return value();
        const QDate date(t.year, t.month, t.day);
        const QTime time(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000));
        return value(valueKinds::localTimeValue{QDateTime(date, time)});
    }
    case k::string8: {
        // Read as wide text and encoded in the system's 8-bit code page here: what the driver
        // itself would give depends on a client character set outside this program.
        auto text = r.wholeText();
        return text ? value(text->toLocal8Bit()) : value();
    }
    case k::binary: {
        auto bytes = r.whole(SQL_C_BINARY, 0);
        return bytes ? value(valueKinds::binary{*bytes}) : value();
    }
    default: {
        auto text = r.wholeText();
        return text ? value(*text) : value();
    }
    }
}

} // namespace platform::odbc
