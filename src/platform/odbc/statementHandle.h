#pragma once
// The owner of one ODBC statement handle. It allocates the handle on a connection and frees it
// when it goes, unless the handle was freed before: by free, or by the connection closing, which
// asks every owner on it to let go first. The destructor never throws.

#include <QString>
#include <memory>
#include <sql.h>

namespace platform::odbc {

struct connectionState;

class statementHandle {
public:
    // Raises the native ODBC exception ("SQLAllocHandle") when the connection is not open.
    explicit statementHandle(std::shared_ptr<connectionState> connection);
    ~statementHandle();
    // Stays where it is made: its connection knows it by its address.
    statementHandle(const statementHandle&) = delete;
    statementHandle& operator=(const statementHandle&) = delete;

    // The handle, or SQL_NULL_HSTMT once it has been freed.
    SQLHSTMT get() const { return handle_; }
    // Frees the handle; when the driver manager refuses, raises the native ODBC exception
    // ("SQLFreeHandle", with the statement text when given) and keeps it.
    void free(const QString* statementText);
    // Frees the handle, whatever the driver manager answers.
    void release() noexcept;

private:
    std::shared_ptr<connectionState> connection_;
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

} // namespace platform::odbc
