/*
 * Drives one statement handle through execution, fetching and closing, and keeps beside it what
 * the driver is not asked again: the report text, the column descriptions, the current row and
 * whether a cursor is open. Each operation first checks that the handle is still held, then drops
 * the previous result's state before the driver call, so a failed call leaves no old row readable.
 * Rows are read whole at each fetch, so columns can be read in any order and more than once.
 */
#include "odbcStatement.h"

#include "platform/odbc/columnBinding.h"
#include "platform/odbc/connectionState.h"
#include "platform/odbc/nativeException.h"
#include "platform/odbc/odbcConnection.h"
#include "platform/odbc/statementHandle.h"
#include "platform/odbc/wideText.h"

#include <sqlext.h>
#include <vector>

namespace platform {

using odbc::check;

struct odbcStatement::state {
    explicit state(std::shared_ptr<odbc::connectionState> connection)
        : handle(std::move(connection)) {}

    odbc::statementHandle handle;
    std::optional<QString> text; // the statement text of error reports

    bool bound = false; // columns described for the current result
    std::vector<odbc::columnBinding> columns;
    std::vector<value> row; // the current row, read whole at the fetch
    bool onRow = false;
    // Whether the last execution left a result set open. Tracked here because unixODBC lets
    // a close through after an execution without one, where ODBC answers invalid cursor state.
    bool cursorOpen = false;

    const QString* textForReports() const { return text ? &*text : nullptr; }

    // Every operation starts here. Once the handle is freed, by free or by the connection closing,
    // this raises an invalid-handle exception instead of passing a null handle to the driver.
    SQLHSTMT usable(const char* predicateName) const {
        if (handle.get() == SQL_NULL_HSTMT)
            throw odbc::nativeException(predicateName, SQL_HANDLE_STMT, SQL_NULL_HANDLE,
                                        textForReports(), SQL_INVALID_HANDLE);
        return handle.get();
    }
    SQLRETURN call(SQLRETURN rc, const char* predicateName) const {
        return check(rc, predicateName, SQL_HANDLE_STMT, handle.get(), textForReports());
    }
    void forgetResult() {
        bound = false;
        columns.clear();
        row.clear();
        onRow = false;
        cursorOpen = false;
    }
    // After a successful execution: a cursor is open when it produced columns.
    void noteResult(SQLRETURN executed) {
        // When the column count cannot be read, the cursor is taken as open, which leaves the
        // answer to SQLCloseCursor with the driver.
        SQLSMALLINT count = 0;
        cursorOpen = executed != SQL_NO_DATA &&
                     (!SQL_SUCCEEDED(SQLNumResultCols(handle.get(), &count)) || count > 0);
    }
};

odbcStatement::odbcStatement(odbcConnection& connection)
    : d_(std::make_unique<state>(connection.d_)) {}

odbcStatement::~odbcStatement() = default;

odbcStatement::odbcStatement(odbcStatement&&) noexcept = default;

odbcStatement& odbcStatement::operator=(odbcStatement&& other) noexcept {
    if (this != &other) {
        // The old state moves into a local that is destroyed at the end of the block, so its
        // handle is freed while this object takes the other's state.
        odbcStatement dropped(std::move(*this));
        d_ = std::move(other.d_);
    }
    return *this;
}

void odbcStatement::execDirect(const QString& text) {
    SQLHSTMT h = d_->usable("SQLExecDirect");
    d_->forgetResult();
    // The text is kept before the call so that the report of a failing execution carries it.
    d_->text = text;
    d_->noteResult(d_->call(SQLExecDirectW(h, odbc::toWide(text), SQL_NTS), "SQLExecDirect"));
}

void odbcStatement::prepare(const QString& text) {
    SQLHSTMT h = d_->usable("SQLPrepare");
    d_->forgetResult();
    d_->call(SQLFreeStmt(h, SQL_UNBIND), "SQLFreeStmt");
    d_->call(SQLFreeStmt(h, SQL_RESET_PARAMS), "SQLFreeStmt");
    d_->text = text;
    d_->call(SQLPrepareW(h, odbc::toWide(text), SQL_NTS), "SQLPrepare");
}

namespace {
struct filter {
    std::optional<QString> text;
    // An absent filter passes a null pointer with length 0. Each filter holds its own copy of the
    // text, so the pointer stays valid while c, s, t and y live, which covers the call.
    SQLWCHAR* pointer() const { return text ? odbc::toWide(*text) : nullptr; }
    SQLSMALLINT length() const { return text ? SQL_NTS : 0; }
};
} // namespace

void odbcStatement::tables(const std::optional<QString>& catalog,
                           const std::optional<QString>& schema,
                           const std::optional<QString>& table,
                           const std::optional<QString>& tableType) {
    SQLHSTMT h = d_->usable("SQLTables");
    d_->forgetResult();
    // Catalogue calls have no statement text, so their reports carry none.
    d_->text.reset();
    const filter c{catalog}, s{schema}, t{table}, y{tableType};
    d_->noteResult(d_->call(SQLTablesW(h, c.pointer(), c.length(), s.pointer(), s.length(),
                                       t.pointer(), t.length(), y.pointer(), y.length()),
                            "SQLTables"));
}

std::uint16_t odbcStatement::numResultCols() {
    SQLHSTMT h = d_->usable("SQLNumResultCols");
    SQLSMALLINT count = 0;
    d_->call(SQLNumResultCols(h, &count), "SQLNumResultCols");
    return static_cast<std::uint16_t>(std::max<SQLSMALLINT>(count, 0));
}

bool odbcStatement::fetch_nd() {
    SQLHSTMT h = d_->usable("SQLFetch");
    // Columns are described once per result; forgetResult clears bound at each new execution.
    if (!d_->bound) {
        d_->columns = odbc::bindColumns(h, d_->textForReports());
        d_->bound = true;
    }
    d_->row.clear();
    d_->onRow = false;
    // At the end of the rows the row stays empty and onRow false, so getColumnValue then raises
    // 24000.
    if (d_->call(SQLFetch(h), "SQLFetch") == SQL_NO_DATA)
        return false;
    d_->row.reserve(d_->columns.size());
    // readColumn needs ascending order, so the whole row is read here in column order.
    for (size_t c = 0; c < d_->columns.size(); ++c)
        d_->row.push_back(odbc::readColumn(h, static_cast<SQLUSMALLINT>(c + 1), d_->columns[c],
                                           d_->textForReports()));
    d_->onRow = true;
    return true;
}

value odbcStatement::getColumnValue(std::uint16_t column) {
    d_->usable("SQLGetData");
    if (!d_->onRow)
        throw odbc::nativeException("SQLGetData", d_->textForReports(), QStringLiteral("24000"),
                                    QStringLiteral("Invalid cursor state: no current row"));
    // With three columns, 1 to 3 are valid, and 0 or 4 raise 07009.
    if (column < 1 || column > d_->row.size())
        throw odbc::nativeException("SQLGetData", d_->textForReports(), QStringLiteral("07009"),
                                    QStringLiteral("Invalid descriptor index: no such column"));
    return d_->row[column - 1];
}

void odbcStatement::setStmtAttr_integer(std::int32_t attribute, std::int32_t v) {
    SQLHSTMT h = d_->usable("SQLSetStmtAttr");
    d_->call(SQLSetStmtAttrW(h, attribute, reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(v)),
                             SQL_IS_INTEGER),
             "SQLSetStmtAttr");
}

void odbcStatement::closeCursor() {
    // Cleared first, so every exception raised below carries no statement text, the invalid-handle
    // one included.
    d_->text.reset();
    SQLHSTMT h = d_->usable("SQLCloseCursor");
    const bool wasOpen = d_->cursorOpen;
    d_->forgetResult();
    if (!wasOpen) {
        // Its answer is ignored, because the invalid cursor state is raised in any case.
        SQLFreeStmt(h, SQL_CLOSE); // leaves the driver with nothing pending either
        throw odbc::nativeException("SQLCloseCursor", nullptr, QStringLiteral("24000"),
                                    QStringLiteral("Invalid cursor state"));
    }
    d_->call(SQLCloseCursor(h), "SQLCloseCursor");
}

void odbcStatement::free() {
    d_->usable("SQLFreeHandle");
    // If the driver manager refuses, the exception leaves both the handle and the current result
    // in place.
    d_->handle.free(d_->textForReports());
    d_->forgetResult();
}

} // namespace platform
