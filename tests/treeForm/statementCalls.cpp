#include "statementCalls.h"

#include <dlfcn.h>
#include <sqlucode.h>

#include <cstdlib>

namespace treeFormTest {

std::vector<statementCall>& statementCalls() {
    static std::vector<statementCall> calls;
    return calls;
}

} // namespace treeFormTest

namespace {

// unixODBC's own definition of the function, the next one after this program's.
template <typename F> F driverManagers(const char* name) {
    auto* next = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    if (!next)
        std::abort(); // the test program is not linked with the driver manager
    return next;
}

} // namespace

// Hidden: only this program's own calls bind here, never those inside the driver manager or
// the driver.
extern "C" __attribute__((visibility("hidden"))) SQLRETURN SQL_API
SQLExecDirectW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length) {
    using function = SQLRETURN(SQL_API*)(SQLHSTMT, SQLWCHAR*, SQLINTEGER);
    static const function next = driverManagers<function>("SQLExecDirectW");
    treeFormTest::statementCalls().push_back(
        {treeFormTest::statementCall::kind::execDirect, statement});
    return next(statement, text, length);
}

extern "C" __attribute__((visibility("hidden"))) SQLRETURN SQL_API
SQLSetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length) {
    using function = SQLRETURN(SQL_API*)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    static const function next = driverManagers<function>("SQLSetStmtAttrW");
    // An integer attribute travels in the pointer itself.
    treeFormTest::statementCalls().push_back({treeFormTest::statementCall::kind::setStmtAttr,
                                              statement, attribute,
                                              reinterpret_cast<SQLLEN>(value)});
    return next(statement, attribute, value, length);
}
