/*
 * Recognises CREATE/ALTER/DROP PROCEDURE batches and keeps each procedure as a row of
 * standin_procedures in the connection's SQLite database. defineProcedure splits the batch into
 * the parameter list and the body, checks the list with parseParameters, and strips an outer BEGIN
 * ... END. It then stores the trimmed list text and the body. loadProcedure reads a row back and
 * parses its list again. Names and texts are always bound to prepared statements, never spliced
 * into SQL.
 */
#include "Procedures.h"

#include "DataFolder.h"
#include "SqlErrors.h"
#include "SqlText.h"

#include <sqlite3.h>

#include <cctype>

namespace standin {
namespace {

// Reads over a type such as NVARCHAR(4000) or DECIMAL(10, 2), up to ',' '=' ')' or the end.
void skipType(const std::string& text, std::size_t& pos) {
    // Parentheses raise the depth, so the ',' in DECIMAL(10, 2) does not end the type; only a ',',
    // '=' or ')' at depth 0 does. Words after the type, such as OUTPUT, are read over with it.
    int depth = 0;
    while (pos < text.size()) {
        char c = text[pos];
        if (depth == 0 && (c == ',' || c == '=' || c == ')'))
            return;
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        ++pos;
        skipBlanks(text, pos);
    }
}

// Binds texts to ?1, ?2, ... in order; SQLITE_TRANSIENT makes SQLite copy them. Only one step is
// taken, and a row counts as success. Any failure becomes a SQL Server message through
// errorFromSqlite.
std::optional<Message> execOnDb(sqlite3* db, const std::string& sql,
                                const std::vector<std::string>& texts) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return errorFromSqlite(sqlite3_errmsg(db));
    for (std::size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(stmt, int(i + 1), texts[i].c_str(), int(texts[i].size()),
                          SQLITE_TRANSIENT);
    int rc = sqlite3_step(stmt);
    std::optional<Message> error;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        error = errorFromSqlite(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return error;
}

// "BEGIN ... END" around a whole body is T-SQL's block; SQLite wants the statements alone.
std::string withoutOuterBlock(const std::string& body) {
    // Leading blanks and comments are always dropped. The block is removed only when BEGIN is
    // followed by more text that is not TRAN/TRANSACTION, and the body ends with the word END
    // after trailing blanks and ';'. For example, "BEGIN SELECT 1; END;" gives " SELECT 1; ".
    std::size_t pos = 0;
    skipBlanks(body, pos);
    std::size_t afterBegin = pos;
    if (!takeKeyword(body, afterBegin, "BEGIN"))
        return body.substr(pos);
    std::size_t probe = afterBegin;
    skipBlanks(body, probe);
    // BEGIN TRANSACTION is a statement, not a block.
    std::size_t t = probe;
    if (takeKeyword(body, t, "TRAN") || takeKeyword(body, t, "TRANSACTION") || probe == body.size())
        return body.substr(pos);
    std::size_t end = body.size();
    while (end > 0 &&
           (std::isspace(static_cast<unsigned char>(body[end - 1])) || body[end - 1] == ';'))
        --end;
    if (end < 3)
        return body.substr(pos);
    std::size_t endWord = end - 3;
    std::size_t check = endWord;
    // END must be a whole word reaching exactly to the trimmed end.
    if (!takeKeyword(body, check, "END") || check != end)
        return body.substr(pos);
    return body.substr(afterBegin, endWord - afterBegin);
}

} // namespace

// Accepts an optionally parenthesised, comma-separated list of "@name type [= literal]"; an empty
// text gives an empty list. It fails on a bare '@', a default that is not a literal, a repeated
// name, an unclosed '(' or leftover text. For example, "@n INT = 0, @s NVARCHAR(10)" gives @n with
// default 0 and @s with none.
std::optional<std::vector<ProcedureParameter>> parseParameters(const std::string& text) {
    std::vector<ProcedureParameter> parameters;
    std::size_t pos = 0;
    skipBlanks(text, pos);
    bool parenthesised = pos < text.size() && text[pos] == '(';
    if (parenthesised) {
        ++pos;
        skipBlanks(text, pos);
    }
    while (pos < text.size() && text[pos] == '@') {
        auto name = takeName(text, pos);
        // takeName keeps the '@', so a size of 1 is the '@' alone.
        if (!name || name->size() < 2)
            return std::nullopt;
        skipBlanks(text, pos);
        takeKeyword(text, pos, "AS"); // "@p AS INT" is allowed too
        skipBlanks(text, pos);
        skipType(text, pos);
        ProcedureParameter parameter{*name, std::nullopt};
        if (pos < text.size() && text[pos] == '=') {
            ++pos;
            skipBlanks(text, pos);
            auto literal = takeLiteral(text, pos);
            if (literal.error != LiteralError::None)
                return std::nullopt;
            parameter.defaultValue = literal.value;
            skipBlanks(text, pos);
            for (auto word : {"OUTPUT", "OUT", "READONLY"})
                if (takeKeyword(text, pos, word))
                    skipBlanks(text, pos);
        }
        // Names compare without regard to case, so @N after @n is rejected.
        for (const auto& existing : parameters)
            if (equalsIgnoringCase(existing.name, parameter.name))
                return std::nullopt;
        parameters.push_back(std::move(parameter));
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            skipBlanks(text, pos);
        }
    }
    if (parenthesised) {
        if (pos >= text.size() || text[pos] != ')')
            return std::nullopt;
        ++pos;
        skipBlanks(text, pos);
    }
    if (pos != text.size())
        return std::nullopt;
    return parameters;
}

// isDefinition stays false, letting the caller run the batch as ordinary SQL, unless the batch
// starts with CREATE [OR ALTER], ALTER or DROP followed by PROC or PROCEDURE. Past that prefix,
// every outcome is reported as a definition.
DefinitionResult defineProcedure(sqlite3* db, const std::string& batch) {
    std::size_t pos = 0;
    skipBlanks(batch, pos);
    bool drop = false;
    if (takeKeyword(batch, pos, "CREATE")) {
        skipBlanks(batch, pos);
        if (takeKeyword(batch, pos, "OR")) {
            skipBlanks(batch, pos);
            if (!takeKeyword(batch, pos, "ALTER"))
                return {};
        }
    } else if (takeKeyword(batch, pos, "DROP")) {
        drop = true;
    } else if (!takeKeyword(batch, pos, "ALTER")) {
        return {};
    }
    skipBlanks(batch, pos);
    if (!takeKeyword(batch, pos, "PROCEDURE") && !takeKeyword(batch, pos, "PROC"))
        return {};
    DefinitionResult result{true, std::nullopt};
    skipBlanks(batch, pos);
    if (drop) {
        bool ifExists = takeKeyword(batch, pos, "IF");
        if (ifExists) {
            skipBlanks(batch, pos);
            ifExists = takeKeyword(batch, pos, "EXISTS");
            skipBlanks(batch, pos);
        }
        auto name = takeObjectName(batch, pos);
        skipBlanks(batch, pos);
        // Only ';' or the end of the batch may follow the name.
        if (!name || (pos < batch.size() && batch[pos] != ';')) {
            result.error = syntaxError(tokenAt(batch, pos));
            return result;
        }
        // IF EXISTS skips this check, and a DELETE that matches no row is not an error. Without IF
        // EXISTS, a missing procedure gives error 3701.
        if (!ifExists && !loadProcedure(db, *name)) {
            result.error = Message{3701,
                                   1,
                                   16,
                                   "Cannot drop the procedure '" + *name +
                                       "', because it does not exist or you do not have "
                                       "permission.",
                                   {},
                                   1};
            return result;
        }
        result.error = execOnDb(db, "DELETE FROM standin_procedures WHERE name = ?", {*name});
        return result;
    }
    auto name = takeObjectName(batch, pos);
    if (!name) {
        result.error = syntaxError(tokenAt(batch, pos));
        return result;
    }
    // The parameter list runs up to the word AS that is not part of "@p AS type".
    std::size_t listStart = pos;
    std::size_t bodyStart = std::string::npos;
    std::size_t scan = pos;
    // Each round reads one word, literal or other character. In "p @a AS INT, @b INT = 1 AS SELECT
    // @a", the first AS follows @a and is passed over; the second follows 1, so the body starts
    // after it. Literals are read whole, so an AS inside a string never ends the list.
    while (scan < batch.size()) {
        skipBlanks(batch, scan);
        std::size_t wordStart = scan;
        if (takeKeyword(batch, scan, "AS")) {
            std::size_t before = wordStart;
            while (before > listStart &&
                   std::isspace(static_cast<unsigned char>(batch[before - 1])))
                --before;
            std::size_t nameStart = before;
            while (nameStart > listStart && batch[nameStart - 1] != ',' &&
                   batch[nameStart - 1] != '(' &&
                   !std::isspace(static_cast<unsigned char>(batch[nameStart - 1])))
                --nameStart;
            bool afterParameterName = nameStart < before && batch[nameStart] == '@';
            if (!afterParameterName) {
                bodyStart = scan;
                break;
            }
            continue;
        }
        if (scan < batch.size() && batch[scan] == '\'') {
            auto literal = takeLiteral(batch, scan);
            // An unclosed quote leaves bodyStart unset, which is reported as a syntax error at the
            // end of the batch.
            if (literal.error != LiteralError::None)
                break;
            continue;
        }
        // takeName reads whole words, so AS inside a longer word never matches; a character that
        // starts no name is stepped over.
        if (!takeName(batch, scan) && scan < batch.size())
            ++scan;
    }
    if (bodyStart == std::string::npos) {
        result.error = syntaxError(tokenAt(batch, batch.size()));
        return result;
    }
    // scan stands just past the two letters of AS.
    std::size_t listEnd = bodyStart - 2;
    std::string parameterText = batch.substr(listStart, listEnd - listStart);
    parameterText.erase(0, parameterText.find_first_not_of(" \t\r\n"));
    parameterText.erase(parameterText.find_last_not_of(" \t\r\n") + 1);
    // The list is only checked here; it is stored as text and parsed again on every load.
    if (!parseParameters(parameterText)) {
        result.error = syntaxError(tokenAt(batch, listStart + 1));
        return result;
    }
    std::string body = withoutOuterBlock(batch.substr(bodyStart));
    if (auto error = execOnDb(db, procedureTableSql, {})) {
        result.error = error;
        return result;
    }
    // A database gets the table only when a procedure is first defined. INSERT OR REPLACE on the
    // NOCASE primary key makes CREATE over an existing name, in any case, replace it as ALTER
    // does.
    result.error = execOnDb(db,
                            "INSERT OR REPLACE INTO standin_procedures(name, parameters, body) "
                            "VALUES (?, ?, ?)",
                            {*name, parameterText, body});
    return result;
}

// The WHERE uses the column's NOCASE collation, so any case finds the row, and the name returned
// is the stored one. A missing table fails at prepare, and a stored list that no longer parses
// also gives nothing.
std::optional<Procedure> loadProcedure(sqlite3* db, const std::string& name) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name, parameters, body FROM standin_procedures WHERE name = ?",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    sqlite3_bind_text(stmt, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
    std::optional<Procedure> procedure;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        auto text = [&](int i) {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return p ? std::string(p, std::size_t(sqlite3_column_bytes(stmt, i))) : std::string();
        };
        auto parameters = parseParameters(text(1));
        if (parameters)
            procedure = Procedure{text(0), *parameters, text(2)};
    }
    sqlite3_finalize(stmt);
    return procedure;
}

} // namespace standin
