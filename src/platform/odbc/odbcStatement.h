#pragma once
// One ODBC statement handle: executes a text, walks the rows of its result and reads typed
// column values. Its owner closes the cursor and frees it when done.

#include "platform/odbc/value.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class odbcConnection;

class odbcStatement {
public:
    // Statement attribute numbers for setStmtAttr_integer.
    static constexpr std::int32_t queryTimeoutAttribute = 0; // SQL_ATTR_QUERY_TIMEOUT, seconds

    // Allocates a statement handle on the connection; raises the native ODBC exception
    // ("SQLAllocHandle") when the connection is not open.
    explicit odbcStatement(odbcConnection& connection);
    // Frees the handle if it is still held; never throws.
    ~odbcStatement();
    odbcStatement(odbcStatement&&) noexcept;
    odbcStatement& operator=(odbcStatement&&) noexcept;
    odbcStatement(const odbcStatement&) = delete;
    odbcStatement& operator=(const odbcStatement&) = delete;

    // Executes the text directly; it is kept as the statement text of error reports.
    // SQL_NO_DATA (a statement that touched no rows) counts as success.
    void execDirect(const QString& text);
    // Unbinds columns and parameters, keeps the text and prepares it without executing it.
    void prepare(const QString& text);
    // The catalogue of tables; an absent filter matches everything. Column 3 is the table name.
    void tables(const std::optional<QString>& catalog = {},
                const std::optional<QString>& schema = {}, const std::optional<QString>& table = {},
                const std::optional<QString>& tableType = {});

    // Columns of the current result; 0 when the execution produced no result set.
    std::uint16_t numResultCols();
    // Steps to the next row: true while a row came, false once the rows are used up.
    // Before the first row of a result the columns are bound by their SQL types.
    bool fetch_nd();
    // The value of a column (1-based) in the current row; an SQL NULL gives `none`.
    value getColumnValue(std::uint16_t column);

    void setStmtAttr_integer(std::int32_t attribute, std::int32_t value);
    // Closes the cursor and forgets the statement text; raises when no cursor is open.
    void closeCursor();
    // Releases the handle; the statement is not used afterwards.
    void free();

private:
    struct state;
    std::unique_ptr<state> d_;
};

} // namespace platform
