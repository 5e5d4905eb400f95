/*
 * Replaces SQLDriverConnectW for the test program. Each call becomes a driverConnectCall and is
 * answered by the installed answerer, or passed to the driver manager's function found through
 * driverManagers. The call is then recorded with its result. The answerer and the record live in
 * function-local statics shared by answerDriverConnects, driverConnectCalls and the hook.
 */
#include "DriverConnects.h"

#include "OdbcCallsNext.h"
#include "platform/odbc/wideText.h"

#include <algorithm>
#include <sqlext.h>

namespace tessaly::test {
namespace {

driverConnectAnswerer& answerer() {
    static driverConnectAnswerer a;
    return a;
}

std::vector<driverConnectCall>& calls() {
    static std::vector<driverConnectCall> c;
    return c;
}

// A completed string given back as the driver manager would: cut to the buffer, its whole
// length reported.
SQLRETURN giveBack(const QString& completed, SQLWCHAR* out, SQLSMALLINT capacity,
                   SQLSMALLINT* length) {
    // *length gets the full length even when the text is cut. A 10-character string into capacity
    // 4 copies 3 characters, terminates at out[3], sets *length to 10 and returns
    // SQL_SUCCESS_WITH_INFO.
    if (length)
        *length = static_cast<SQLSMALLINT>(completed.size());
    if (!out || capacity <= 0)
        return SQL_SUCCESS;
    const qsizetype copied = std::min<qsizetype>(completed.size(), capacity - 1);
    std::copy_n(platform::odbc::toWide(completed), copied, out);
    out[copied] = 0;
    return copied < completed.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

} // namespace

void answerDriverConnects(driverConnectAnswerer answer) {
    answerer() = std::move(answer);
    calls().clear();
}

const std::vector<driverConnectCall>& driverConnectCalls() {
    return calls();
}

} // namespace tessaly::test

using namespace tessaly::test;

TESSALY_ODBC_CALL SQLDriverConnectW(SQLHDBC connection, SQLHWND window, SQLWCHAR* text,
                                    SQLSMALLINT textLength, SQLWCHAR* out, SQLSMALLINT capacity,
                                    SQLSMALLINT* length, SQLUSMALLINT completion) {
    using function = SQLRETURN(SQL_API*)(SQLHDBC, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                         SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT);
    // Looked up once, on the first call, and kept for all later calls.
    static const function next = driverManagers<function>("SQLDriverConnectW");
    driverConnectCall call;
    call.connection = connection;
    call.window = window;
    call.text = platform::odbc::fromWide(text, textLength == SQL_NTS ? -1 : textLength);
    const driverConnectAnswer answer = answerer() ? answerer()(call) : passedOn();
    switch (answer.what) {
    case driverConnectAnswer::kind::cancel:
        call.result = SQL_NO_DATA;
        break;
    case driverConnectAnswer::kind::complete:
        call.result = giveBack(answer.text.value_or(QString()), out, capacity, length);
        break;
    case driverConnectAnswer::kind::passOn: {
        const QString passed = answer.text.value_or(call.text);
        call.result = next(connection, window, platform::odbc::toWide(passed), SQL_NTS, out,
                           capacity, length, completion);
        break;
    }
    }
    // A cancel returns SQL_NO_DATA without reaching the driver manager, so completed stays empty.
    // The call is recorded only once its result is known.
    if (SQL_SUCCEEDED(call.result) && out)
        call.completed = platform::odbc::fromWide(out);
    calls().push_back(call);
    return call.result;
}
