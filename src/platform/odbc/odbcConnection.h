#pragma once
// One ODBC connection handle on the process-wide environment.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// unixODBC's window structure (odbcinst.h): the driver manager reads the window argument of the
// driver connect as one of these, never as a bare native window id.
struct tODBCINSTWND;

namespace platform {

class odbcStatement;
namespace odbc {
struct connectionState;
}

class odbcConnection {
public:
    // Completion modes of the driver connect.
    static constexpr std::uint16_t driverNoPrompt = 0;
    static constexpr std::uint16_t driverComplete = 1;
    // Characters the completed connection string may take, its terminator included.
    static constexpr int completedStringCapacity = 1024;

    // Allocates the connection handle (and the environment on first need); raises the native
    // ODBC exception ("SQLAllocHandle") when it cannot.
    odbcConnection();
    // Disconnects when connected and frees the handle; never throws.
    ~odbcConnection();
    odbcConnection(const odbcConnection&) = delete;
    odbcConnection& operator=(const odbcConnection&) = delete;

    // Connects with the connection string and gives the completed string the driver returned.
    // No result when the driver manager answers SQL_NO_DATA (the user cancelled its dialog).
    // `window` is null or points to an ODBCINSTWND owned by the caller.
    // A completed string of more than completedStringCapacity - 1 characters raises
    // "ODBC buffer too small to receive data" (the connection is closed again first).
    std::optional<QString> driverConnect(tODBCINSTWND* window, const QString& connectionString,
                                         std::uint16_t completion = driverComplete);
    // Closes the connection; the statements still allocated on it are freed with it.
    void disconnect();
    bool isConnected() const;

private:
    friend class odbcStatement;
    std::shared_ptr<odbc::connectionState> d_;
};

} // namespace platform
