/*
 * Records the statement calls of the test process: each of the two ODBC functions defined here
 * looks up, through driverManagers, the function of the same name it forwards to, appends a
 * statementCall to the vector from statementCalls and passes its arguments on unchanged, returning
 * the result it gets back.
 */
#include "statementCalls.h"

#include "OdbcCallsNext.h"

#include <sqlucode.h>

namespace treeFormTest {

std::vector<statementCall>& statementCalls() {
    static std::vector<statementCall> calls;
    return calls;
}

} // namespace treeFormTest

using tessaly::test::driverManagers;

TESSALY_ODBC_CALL SQLExecDirectW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length) {
    using function = SQLRETURN(SQL_API*)(SQLHSTMT, SQLWCHAR*, SQLINTEGER);
    // Resolved on the first call only; later calls reuse the stored pointer.
    static const function next = driverManagers<function>("SQLExecDirectW");
    treeFormTest::statementCalls().push_back(
        {treeFormTest::statementCall::kind::execDirect, statement});
    return next(statement, text, length);
}

TESSALY_ODBC_CALL SQLSetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value,
                                  SQLINTEGER length) {
    using function = SQLRETURN(SQL_API*)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    static const function next = driverManagers<function>("SQLSetStmtAttrW");
    // An integer attribute travels in the pointer itself.
    treeFormTest::statementCalls().push_back({treeFormTest::statementCall::kind::setStmtAttr,
                                              statement, attribute,
                                              reinterpret_cast<SQLLEN>(value)});
    return next(statement, attribute, value, length);
}
