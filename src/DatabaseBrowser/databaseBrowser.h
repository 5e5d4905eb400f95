#pragma once
// The one database connection of the run, and the statement helpers around it.
// A class without instances: its state is the connection object and the completed connection
// string, both kept for the whole run (classState).

#include "DatabaseBrowser/sequence.h"
#include "platform/odbc/odbcConnection.h"
#include "platform/odbc/odbcStatement.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class databaseBrowser {
public:
    databaseBrowser() = delete;

    struct classInfoResult {
        QString className;
        QString classVersion;
    };
    // The class's name and version: part of the class, though nothing in the program asks.
    static classInfoResult classInfo();

    // The shared connection object, made on first need.
    static platform::odbcConnection& getConnection();
    // Connects the shared connection unless already connected; writes "Connected (%)\n".
    // A cancelled driver dialog returns normally and leaves the class unconnected.
    static void connect(const QString& connectionString);
    static bool mustBeConnected();
    // Part of the class; nothing in the program calls it, so the connection lasts the run.
    static void disconnect();
    // A new statement on which the text has been executed; no result when unconnected.
    // The receiver owns the statement: it closes the cursor and frees it.
    static std::optional<platform::odbcStatement> getTbl(const QString& text);

    // From here to delay: part of the class, though nothing in the program calls them.
    // Statement builders: kind "U" update, "I" insert, "II" the table argument is the text,
    // any other kind select.
    static QString cFs(const QString& kind, const QString& table, const QString& fields);
    static QString initStmtStrig(const QString& statement, const QString& condition);
    // Executed statements handed to the caller; no connection test.
    static platform::odbcStatement getTableSFW(const QString& kind, const QString& table,
                                               const QString& fields, const QString& condition);
    static platform::odbcStatement getTableRow(const QString& table, const QString& fields);
    // 0 for the empty text, 1 once executed; no result when unconnected.
    static std::optional<std::int32_t> executeCommand(const QString& text);
    static void prepareCommand(const QString& text);
    // Every table the data source lists; empty when unconnected.
    static QStringList getTables();
    // The wide-text table names of a catalogue result, one at a time.
    static sequence<QString> getTable(platform::odbcStatement& statement);
    // One success each time closing the statement's cursor works; none after
    // fetchUsedAttempts failing attempts in a row.
    static sequence<success> fetchUsed(platform::odbcStatement& statement);
    static constexpr int fetchUsedAttempts = 10;
    // Counts down to 0 in a busy loop; a negative count is rejected at once.
    static void delay(std::int32_t count);

    // Where the window argument of the driver connect comes from: the shell sets a provider
    // that gives the task window's structure; by default there is none (null).
    using windowProvider = std::function<tODBCINSTWND*()>;
    static void setTaskWindowProvider(windowProvider provider);

    // The class-level fields in one object: the connection object `con`, made on first need,
    // the completed connection string `constr`, present exactly while connected, and the window
    // provider. A run starts with a fresh object and keeps it until the process ends, so the
    // connection ends with the process; assigning a fresh object (state() = {}) puts the class
    // back where a run starts, closing the connection it held.
    struct classState {
        std::unique_ptr<platform::odbcConnection> con;
        std::optional<QString> constr;
        windowProvider taskWindow;
    };
    static classState& state();
};
