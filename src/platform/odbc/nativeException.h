#pragma once
// The native ODBC exception and the one helper every ODBC call goes through.

#include "platform/core/exception.h"

#include <QString>
#include <sql.h>

namespace platform::odbc {

inline const QString nativeExceptionDescription = QStringLiteral("Native ODBC exception");
inline const QString bufferTooSmallDescription =
    QStringLiteral("ODBC buffer too small to receive data");

// The native ODBC exception for a failed call: PredicateName, StatementString (when given),
// SqlState, NativeErrorCode, NativeErrorMessage of the first diagnostic record, and FieldInfo
// with every further record, one a line, when there are any.
platform::exception nativeException(const char* predicateName, SQLSMALLINT handleType,
                                    SQLHANDLE handle, const QString* statementText = nullptr,
                                    SQLRETURN returnCode = SQL_ERROR);

// The same exception for an error this layer finds itself (no driver call behind it).
platform::exception nativeException(const char* predicateName, const QString* statementText,
                                    const QString& sqlState, const QString& message);

// Passes SQL_SUCCESS, SQL_SUCCESS_WITH_INFO and SQL_NO_DATA back to the caller and raises the
// native ODBC exception for every other answer.
SQLRETURN check(SQLRETURN returnCode, const char* predicateName, SQLSMALLINT handleType,
                SQLHANDLE handle, const QString* statementText = nullptr);

} // namespace platform::odbc
