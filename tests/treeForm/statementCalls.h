#pragma once
// The statement calls that the program's ODBC layer makes, in order, as the driver manager
// receives them: a test program linked with statementCalls.cpp defines SQLExecDirectW and
// SQLSetStmtAttrW itself, notes each call and hands it on to unixODBC's own.

#include <sql.h>

#include <vector>

namespace treeFormTest {

struct statementCall {
    enum class kind { execDirect, setStmtAttr };
    kind what;
    SQLHSTMT statement;
    SQLINTEGER attribute = 0; // setStmtAttr only
    SQLLEN value = 0;         // setStmtAttr only: an integer attribute's value
    bool operator==(const statementCall&) const = default;
};

// Every call noted so far; a test clears it before the calls it looks at.
std::vector<statementCall>& statementCalls();

} // namespace treeFormTest
