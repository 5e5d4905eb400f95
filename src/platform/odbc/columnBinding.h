#pragma once
// How a result column is read: the kind of value chosen by the column's SQL type, and the
// reading of one column of the current row, long values whole.

#include "platform/odbc/value.h"

#include <QString>
#include <sql.h>
#include <vector>

namespace platform::odbc {

// The kind a column of this SQL type delivers (never `none`: that is the NULL of any type).
value::kind kindForSqlType(SQLSMALLINT sqlType, SQLSMALLINT decimalDigits);

struct columnBinding {
    SQLSMALLINT sqlType = 0;
    SQLSMALLINT decimalDigits = 0;
    value::kind kind = value::kind::string;
};

// Describes every column of the current result; empty when there is none.
std::vector<columnBinding> bindColumns(SQLHSTMT statement, const QString* statementText);

// Reads one column of the current row as its binding says. Narrow text (`string8`) comes in
// the system's 8-bit code page (QString::toLocal8Bit), whatever the driver's own setting. Columns
// are read in ascending order after each fetch, which every driver allows for unbound columns.
value readColumn(SQLHSTMT statement, SQLUSMALLINT column, const columnBinding& binding,
                 const QString* statementText);

} // namespace platform::odbc
