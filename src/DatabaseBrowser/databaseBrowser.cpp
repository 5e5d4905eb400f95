/*
 * Holds one process-wide ODBC connection and builds and runs SQL text on it. state keeps the
 * connection, the completed connection string and a window provider. connect sets the string only
 * once the driver accepts, and mustBeConnected reports whether it is set. So getTbl,
 * executeCommand and getTables do nothing before a successful connect or after disconnect.
 * getTable and fetchUsed wrap a statement in a sequence pulled one value at a time.
 */
#include "databaseBrowser.h"

#include "DatabaseBrowser/connectionText.h"
#include "platform/core/exception.h"
#include "platform/core/stdio.h"

using platform::odbcConnection;
using platform::odbcStatement;

namespace {

// The executed statement is returned to the caller, who then fetches from it or frees it.
odbcStatement executed(const QString& text) {
    odbcStatement statement(databaseBrowser::getConnection());
    statement.execDirect(text); // on a raise the statement frees itself
    return statement;
}

} // namespace

databaseBrowser::classState& databaseBrowser::state() {
    // Never freed: the connection ends with the process and is not closed on the way out.
    static classState* const s = new classState;
    return *s;
}

databaseBrowser::classInfoResult databaseBrowser::classInfo() {
    return {QStringLiteral("com.tessaly/DatabaseBrowser/databaseBrowser"),
            QStringLiteral("Version 1.0")};
}

odbcConnection& databaseBrowser::getConnection() {
    classState& s = state();
    // The connection object is made on first use, and again after disconnect has dropped it.
    if (!s.con)
        s.con = std::make_unique<odbcConnection>();
    return *s.con;
}

void databaseBrowser::connect(const QString& connectionString) {
    classState& s = state();
    // Once connected, later calls are ignored, even with a different string.
    if (s.constr)
        return;
    // The provider, when set, gives the parent window for the driver's dialog; otherwise none is
    // passed.
    tODBCINSTWND* window = s.taskWindow ? s.taskWindow() : nullptr;
    odbcConnection& con = getConnection();
    const std::optional<QString> completed =
        con.driverConnect(window, connectionString, odbcConnection::driverComplete);
    if (!completed)
        return; // the user cancelled the driver's dialog
    // Password values are hidden before the string reaches the output.
    stdio::writef(QStringLiteral("Connected (%)\n"),
                  {connectionText::withoutPasswords(*completed)});
    // Stores the string as the driver completed it, not the one passed in.
    s.constr = *completed;
}

bool databaseBrowser::mustBeConnected() {
    return state().constr.has_value();
}

void databaseBrowser::disconnect() {
    classState& s = state();
    if (!s.constr)
        return;
    // Disconnects, then drops the object, so the next getConnection starts from a fresh
    // connection.
    getConnection().disconnect();
    s.constr.reset();
    s.con.reset();
}

std::optional<odbcStatement> databaseBrowser::getTbl(const QString& text) {
    if (!mustBeConnected())
        return std::nullopt;
    return executed(text);
}

QString databaseBrowser::cFs(const QString& kind, const QString& table, const QString& fields) {
    // For example, kind "S", table "T" and fields "A,B" fall through to "select A,B from T ". "II"
    // returns the table text by itself.
    if (kind == u"U")
        return stdio::format(QStringLiteral("update % set % "), {table, fields});
    if (kind == u"I")
        return stdio::format(QStringLiteral("insert into % values (%) "), {table, fields});
    if (kind == u"II")
        return table;
    return stdio::format(QStringLiteral("select % from % "), {fields, table});
}

QString databaseBrowser::initStmtStrig(const QString& statement, const QString& condition) {
    if (condition.isEmpty())
        return statement;
    // The condition follows the statement's own trailing space, so "select A from T " and "X=1"
    // give "select A from T  where X=1 ".
    return stdio::format(QStringLiteral("% where % "), {statement, condition});
}

odbcStatement databaseBrowser::getTableSFW(const QString& kind, const QString& table,
                                           const QString& fields, const QString& condition) {
    // "UA" runs the fields text as the whole statement; table and condition are ignored.
    if (kind == u"UA")
        return executed(fields);
    return executed(initStmtStrig(cFs(kind, table, fields), condition));
}

odbcStatement databaseBrowser::getTableRow(const QString& table, const QString& fields) {
    return executed(stdio::format(QStringLiteral("select % from % "), {fields, table}));
}

std::optional<std::int32_t> databaseBrowser::executeCommand(const QString& text) {
    // Empty text returns 0 with no output. When not connected, the text is still written but
    // nullopt is returned. Otherwise the statement runs, is freed and 1 is returned.
    if (text.isEmpty())
        return 0;
    stdio::nl();
    stdio::write(text);
    if (!mustBeConnected())
        return std::nullopt;
    odbcStatement statement = executed(text);
    statement.free();
    return 1;
}

void databaseBrowser::prepareCommand(const QString& text) {
    // Only prepares, without executing, and does not check mustBeConnected.
    odbcStatement statement(getConnection());
    statement.prepare(text);
    statement.free();
}

QStringList databaseBrowser::getTables() {
    if (!mustBeConnected())
        return {};
    odbcStatement statement(getConnection());
    statement.tables();
    QStringList names;
    sequence<QString> rows = getTable(statement);
    while (std::optional<QString> name = rows.next())
        names << *name;
    // The sequence is drained in full before the cursor is closed.
    statement.closeCursor();
    statement.free();
    return names;
}

sequence<QString> databaseBrowser::getTable(odbcStatement& statement) {
    // Captures the statement by reference, so the statement must outlive the sequence. Values that
    // are not strings are skipped, and done keeps calls after the end from fetching again.
    return sequence<QString>([&statement, done = false]() mutable -> std::optional<QString> {
        while (!done && statement.fetch_nd()) {
            const platform::value name = statement.getColumnValue(3);
            if (name.which() == platform::value::kind::string)
                return name.as<QString>();
        }
        done = true;
        return std::nullopt;
    });
}

sequence<success> databaseBrowser::fetchUsed(odbcStatement& statement) {
    return sequence<success>([&statement]() -> std::optional<success> {
        // Each platform::exception from closeCursor uses up one attempt. A call gives one success,
        // or nullopt once every attempt has thrown.
        for (int attempt = 0; attempt < fetchUsedAttempts; ++attempt) {
            try {
                statement.closeCursor();
                return success{};
            } catch (const platform::exception&) {
                // no open cursor (yet): try again
            }
        }
        return std::nullopt;
    });
}

void databaseBrowser::delay(std::int32_t count) {
    // A negative count throws, with the count attached.
    if (count < 0)
        throw platform::exception(QStringLiteral("The delay count must not be negative"),
                                  {{QStringLiteral("Count"), QString::number(count)}});
    // volatile: the empty loop must really run
    volatile std::int32_t remaining = count;
    // Counts down once per unit of count; 0 returns at once.
    while (remaining > 0)
        remaining = remaining - 1;
}

void databaseBrowser::setTaskWindowProvider(windowProvider provider) {
    // Stored for later connect calls, which ask it for the dialog's parent window.
    state().taskWindow = std::move(provider);
}
