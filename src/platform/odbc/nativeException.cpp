/*
 * Turns the diagnostic records that ODBC keeps on a handle into the platform exception.
 * readRecords reads them one number at a time through readRecord, and fromRecords puts the first
 * record into named values and each further one into FieldInfo. check decides which driver answers
 * pass and otherwise builds the exception from the handle's records. When the handle has no
 * record, a single record with SQLSTATE HY000 is made instead.
 */
#include "nativeException.h"

#include "platform/odbc/wideText.h"

#include <QStringList>

#include <sqlext.h>
#include <vector>

namespace platform::odbc {
namespace {

struct diagnosticRecord {
    QString sqlState;
    SQLINTEGER nativeCode = 0;
    QString message;
};

// Reads one record; false when there is none under that number.
bool readRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number,
                diagnosticRecord& record) {
    // Five SQLSTATE characters and the terminator.
    SQLWCHAR state[6] = {};
    std::vector<SQLWCHAR> message(SQL_MAX_MESSAGE_LENGTH + 1);
    SQLSMALLINT length = 0;
    SQLRETURN rc =
        SQLGetDiagRecW(handleType, handle, number, state, &record.nativeCode, message.data(),
                       static_cast<SQLSMALLINT>(message.size()), &length);
    // A driver reports a cut message by answering with info and a length at least the buffer's
    // size. The length is in characters, without the terminator. The buffer is then grown to that
    // length plus one and the record read again.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
        message.resize(static_cast<size_t>(length) + 1);
        rc = SQLGetDiagRecW(handleType, handle, number, state, &record.nativeCode, message.data(),
                            static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc))
        return false;
    record.sqlState = fromWide(state);
    // The length is capped at the buffer's content, so a driver that reports more than it wrote
    // cannot make the read run past the buffer.
    record.message = fromWide(message.data(), std::min<qsizetype>(length, message.size() - 1));
    return true;
}

std::vector<diagnosticRecord> readRecords(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<diagnosticRecord> records;
    if (handle == SQL_NULL_HANDLE)
        return records;
    // Bounded: a driver that never answers SQL_NO_DATA must not hold us here.
    for (SQLSMALLINT number = 1; number <= 1000; ++number) {
        diagnosticRecord record;
        // Records are numbered from 1, and the first number that gives no record ends the reading,
        // whether the driver answered SQL_NO_DATA or failed.
        if (!readRecord(handleType, handle, number, record))
            break;
        records.push_back(std::move(record));
    }
    return records;
}

QString recordLine(const diagnosticRecord& r) {
    // For example state HY000, code 0 and message text give "[HY000] (0) text".
    return QStringLiteral("[%1] (%2) %3").arg(r.sqlState).arg(r.nativeCode).arg(r.message);
}

platform::exception fromRecords(const char* predicateName, const QString* statementText,
                                const std::vector<diagnosticRecord>& records) {
    std::vector<platform::exception::namedValue> values;
    values.emplace_back(QStringLiteral("PredicateName"), QString::fromLatin1(predicateName));
    if (statementText)
        values.emplace_back(QStringLiteral("StatementString"), *statementText);
    // Every caller passes at least one record: the first overload comes here only with a non-empty
    // list, and the second with exactly one.
    const diagnosticRecord& first = records.front();
    values.emplace_back(QStringLiteral("SqlState"), first.sqlState);
    values.emplace_back(QStringLiteral("NativeErrorCode"), QString::number(first.nativeCode));
    values.emplace_back(QStringLiteral("NativeErrorMessage"), first.message);

    QStringList further;
    for (size_t i = 1; i < records.size(); ++i)
        further << recordLine(records[i]);
    if (!further.isEmpty())
        values.emplace_back(QStringLiteral("FieldInfo"), further.join(u'\n'));

    return platform::exception(nativeExceptionDescription, std::move(values));
}

} // namespace

platform::exception nativeException(const char* predicateName, SQLSMALLINT handleType,
                                    SQLHANDLE handle, const QString* statementText,
                                    SQLRETURN returnCode) {
    std::vector<diagnosticRecord> records = readRecords(handleType, handle);
    if (records.empty()) {
        // No record to read: an invalid handle, or a driver that said nothing.
        const QString message =
            returnCode == SQL_INVALID_HANDLE || handle == SQL_NULL_HANDLE
                ? QStringLiteral("Invalid handle")
                : QStringLiteral("The call answered %1 without a diagnostic record")
                      .arg(returnCode);
        return nativeException(predicateName, statementText, QStringLiteral("HY000"), message);
    }
    return fromRecords(predicateName, statementText, records);
}

platform::exception nativeException(const char* predicateName, const QString* statementText,
                                    const QString& sqlState, const QString& message) {
    return fromRecords(predicateName, statementText, {{sqlState, 0, message}});
}

SQLRETURN check(SQLRETURN returnCode, const char* predicateName, SQLSMALLINT handleType,
                SQLHANDLE handle, const QString* statementText) {
    switch (returnCode) {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
    case SQL_NO_DATA:
        return returnCode;
    default:
        // Every other answer raises, SQL_ERROR, SQL_INVALID_HANDLE, SQL_NEED_DATA and
        // SQL_STILL_EXECUTING among them.
        throw nativeException(predicateName, handleType, handle, statementText, returnCode);
    }
}

} // namespace platform::odbc
