/*
 * Talks to the database through an ODBC client, so a test can see from outside what the program
 * leaves behind. connectAsTheProgram tries the connection string the program is built with,
 * without prompting. It reports either the completed string or the first diagnostic. checkFormula
 * lists the commands the forms issue for one formula. replay runs those commands on a client and
 * builds one JSON object per command: the formula, the expected tree taken from the first
 * statement's rows, and the RULES and UNIFIER tables as they stand after that command.
 */
#include "databaseSide.h"

#include "../standin/OdbcClient.h"

#include <optional>

#ifndef TESSALY_WSID_BUILT_IN
#error "TESSALY_WSID_BUILT_IN must hold the workstation id the program is built with"
#endif

namespace e2e {
namespace {

using standin::tds::test::OdbcClient;

// replay compares against these exact texts to decide which table to re-read. Any other statement
// after a command's first one is not run.
const QString rulesQuery = QStringLiteral("set nocount on SELECT * FROM RULES ");
const QString unifierQuery = QStringLiteral("set nocount on SELECT * FROM UNIFIER ");

// A NULL cell becomes a null QString. Trailing blanks are stripped from every cell.
rows query(OdbcClient& client, const QString& statement) {
    rows result;
    for (const auto& row : client.query(statement.toStdString())) {
        std::vector<QString> texts;
        for (const auto& cell : row) {
            QString text = cell ? QString::fromStdString(*cell) : QString();
            while (text.endsWith(u' '))
                text.chop(1);
            texts.push_back(text);
        }
        result.push_back(texts);
    }
    return result;
}

} // namespace

std::string builtInConnectionString() {
    // The workstation id is pasted in at compile time. The #error above stops the build when the
    // macro is not defined.
    return "DSN=TESS_SQL;UID=Morvane;APP=Quillo;WSID=" TESSALY_WSID_BUILT_IN
           ";DATABASE=TESSALY;Trusted_Connection=Yes";
}

connectOutcome connectAsTheProgram() {
    connectOutcome outcome;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    auto input = standin::tds::test::wide(builtInConnectionString());
    // The completed string gets a buffer of 1024 wide characters. length is whatever count the
    // driver reports.
    std::vector<SQLWCHAR> completed(1024);
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLDriverConnectW(dbc, nullptr, input.data(), SQL_NTS, completed.data(),
                          SQLSMALLINT(completed.size()), &length, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
        outcome.connected = true;
        // The connection is closed straight after success; only the completed text is kept.
        outcome.completed = standin::tds::test::narrow(completed.data(), std::size_t(length));
        SQLDisconnect(dbc);
    } else {
        // Only the first diagnostic record is kept. When there is none, sqlState and message stay
        // as default-constructed.
        const auto records = OdbcClient::diagnostics(SQL_HANDLE_DBC, dbc);
        if (!records.empty()) {
            outcome.sqlState = records.front().state;
            outcome.message = records.front().message;
        }
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return outcome;
}

std::vector<formCommand> checkFormula(const QString& formula) {
    QString literal = formula;
    // Single quotes are doubled so the formula fits inside the SQL literal: a'b becomes 'a''b'.
    literal.replace(u'\'', QStringLiteral("''"));
    // Only the first command is marked to empty the tables. Its single statement is the EXEC. The
    // other two commands run their EXEC and then re-read the tables named after it.
    return {
        {QStringLiteral("CHECK RULES1"),
         {QStringLiteral("EXEC CHECK_RULES1_MAIN '%1'").arg(literal)},
         true},
        {QStringLiteral("APPLY RULE"), {QStringLiteral("EXEC APPLY_RULE_ONE "), rulesQuery}},
        {QStringLiteral("CHECK AXIOM"),
         {QStringLiteral("EXEC CHECK_AX "), rulesQuery, unifierQuery}},
    };
}

std::vector<QJsonObject> replay(OdbcClient& client, const QString& formula,
                                const std::vector<formCommand>& commands) {
    std::vector<QJsonObject> forms;
    QJsonObject rules, unifier;
    for (const formCommand& command : commands) {
        // Every command's first statement is run, and its rows become the expected tree.
        // unifierTable needs that tree.
        const expectedTree tree(query(client, command.statements.front()));
        // Both tables are reset to empty ones, the unifier built against the new tree.
        if (command.emptiesTables) {
            rules = rulesTable({});
            unifier = unifierTable({}, tree);
        }
        // rules and unifier live across commands, so a command that re-reads only RULES carries
        // forward the UNIFIER of the command before it.
        for (const QString& statement : command.statements.mid(1)) {
            if (statement == rulesQuery)
                rules = rulesTable(query(client, statement));
            if (statement == unifierQuery)
                unifier = unifierTable(query(client, statement), tree);
        }
        forms.push_back({{QStringLiteral("formula"), formula},
                         {QStringLiteral("tree"), tree.items()},
                         {QStringLiteral("tables"), QJsonArray{rules, unifier}}});
    }
    return forms;
}

} // namespace e2e
