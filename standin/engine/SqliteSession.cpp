/*
 * Runs client requests against one SQLite connection in the manner of a T-SQL server. runBatch and
 * runProcedure clear the cancel flag and enter runStatements or callProcedure. runStatements walks
 * the text one statement at a time: it parses SET and EXEC itself and passes everything else to
 * SQLite through runSqlite and runStatement. callProcedure nests by building a fresh Scope that
 * carries arguments, depth and a NOCOUNT flag. Every result set, row count and error goes to the
 * ResultSink, and fail turns an error into a message followed by a done marked as failed.
 */
#include "SqliteSession.h"

#include "Catalogue.h"
#include "ColumnTypes.h"
#include "DataFolder.h"
#include "Procedures.h"
#include "SqlErrors.h"
#include "SqlText.h"
#include "SqliteInput.h"
#include "ValueCoercion.h"

#include <sqlite3.h>

#include <optional>

namespace standin {
namespace {

// callProcedure refuses a call whose caller is already 32 levels deep; a batch or RPC is depth 0,
// so at most 32 procedure levels run at once.
constexpr int maxNesting = 32;
// A locked database file is retried for up to 5 seconds before the statement fails as busy.
constexpr int busyTimeoutMs = 5000;
constexpr int progressSteps = 1000; // SQLite's VM steps between looks at the cancel flag

// Compares byte by byte after std::tolower, so map keys that differ only in letter case, such as
// @Id and @ID, are one key.
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) {
                                                return std::tolower(static_cast<unsigned char>(x)) <
                                                       std::tolower(static_cast<unsigned char>(y));
                                            });
    }
};

// Turns column i of the current row into a Value by its SQLite storage class: INTEGER, FLOAT, TEXT
// and BLOB map to int64, double, string and Blob, and NULL or anything else maps to monostate.
Value readValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT: {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        // The byte count is read after sqlite3_column_text, so it is the UTF-8 length, and U+0000
        // inside the text is kept.
        return std::string(text, std::size_t(sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB: {
        auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
        Blob blob;
        blob.bytes.assign(data, data + sqlite3_column_bytes(stmt, i));
        return blob;
    }
    default:
        return std::monostate{};
    }
}

// Returns SQLite's result code. With SQLITE_TRANSIENT SQLite takes its own copy, so the Value need
// not outlive the statement.
int bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    if (auto i = std::get_if<std::int64_t>(&value))
        return sqlite3_bind_int64(stmt, index, *i);
    if (auto d = std::get_if<double>(&value))
        return sqlite3_bind_double(stmt, index, *d);
    if (auto s = std::get_if<std::string>(&value))
        return sqlite3_bind_text(stmt, index, s->data(), int(s->size()), SQLITE_TRANSIENT);
    if (auto b = std::get_if<Blob>(&value))
        return sqlite3_bind_blob(stmt, index, b->bytes.data(), int(b->bytes.size()),
                                 SQLITE_TRANSIENT);
    return sqlite3_bind_null(stmt, index);
}

// Whether one of these keywords starts the text at pos.
bool keywordAt(std::string_view text, std::size_t pos,
               std::initializer_list<std::string_view> keywords) {
    // pos is a copy, so the caller's position stays where it was whichever keyword matches.
    for (auto keyword : keywords)
        if (takeKeyword(text, pos, keyword))
            return true;
    return false;
}

// Statements that answer "(n rows affected)".
bool reportsRowCount(std::string_view statement) {
    std::size_t pos = 0;
    skipBlanks(statement, pos);
    // WITH is listed because a CTE can lead an INSERT, UPDATE or DELETE; a WITH ... SELECT yields
    // columns, and runStatement only looks at this flag for statements without columns.
    return keywordAt(statement, pos, {"INSERT", "UPDATE", "DELETE", "REPLACE", "WITH"});
}

// runSqlite uses this to decide whether an SQLite syntax error marks the start of a second
// statement.
bool startsStatement(std::string_view text, std::size_t pos) {
    return keywordAt(text, pos,
                     {"SELECT",  "INSERT",  "UPDATE", "DELETE", "WITH",  "EXEC",   "EXECUTE",
                      "SET",     "CREATE",  "DROP",   "ALTER",  "BEGIN", "COMMIT", "ROLLBACK",
                      "REPLACE", "DECLARE", "PRINT",  "IF",     "WHILE", "RETURN"});
}

// Each column takes its type from its declared type when columnFromDeclaredType accepts it.
// Otherwise the type comes from the first row's storage class and size, or from NULL when there is
// no row. An expression such as 1+1 has no declared type, so its first value decides.
std::vector<Column> resultColumns(sqlite3_stmt* stmt, bool haveRow) {
    int count = sqlite3_column_count(stmt);
    std::vector<Column> columns;
    columns.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        std::string columnName = name ? name : "";
        const char* declared = sqlite3_column_decltype(stmt, i);
        std::optional<Column> column;
        if (declared)
            column = columnFromDeclaredType(columnName, declared);
        if (!column) {
            int storage = haveRow ? sqlite3_column_type(stmt, i) : SQLITE_NULL;
            int size = sqlite3_column_bytes(stmt, i);
            if (storage == SQLITE_TEXT)
                size = int(utf16Length({reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                        std::size_t(size)}));
            column = columnFromFirstValue(columnName, storage, size);
        }
        columns.push_back(std::move(*column));
    }
    return columns;
}

// sp_executesql @stmt, @params, arguments...: the statement text with its parameters bound by
// name; positional arguments take the declared names in order.
struct DynamicSql {
    std::string statement;
    // Keys keep their '@', matching the names SQLite reports for bound parameters.
    std::map<std::string, Value, NameLess> arguments;
    // Set when the call is refused; the other fields are then incomplete.
    std::optional<Message> error;
};

// Unnamed parameters are sorted by position: the first is the statement, the second the
// declarations, and the rest are arguments. Named ones go by @stmt, @statement or @params. For
// example, sp_executesql N'select @a', N'@a int', 5 binds 5 to @a.
DynamicSql dynamicSql(const std::vector<Param>& params) {
    DynamicSql call;
    // Returns call, so each check can end with return fail(...).
    auto fail = [&](int number, std::string text) {
        call.error = Message{number, 1, 16, std::move(text), "sp_executesql", 1};
        return call;
    };
    std::optional<std::string> statement, declarations;
    std::vector<const Param*> arguments;
    std::size_t position = 0;
    for (const auto& param : params) {
        bool isStatement = param.name.empty() ? position == 0
                                              : equalsIgnoringCase(param.name, "@stmt") ||
                                                    equalsIgnoringCase(param.name, "@statement");
        bool isDeclarations =
            param.name.empty() ? position == 1 : equalsIgnoringCase(param.name, "@params");
        // Only unnamed parameters advance position, so a named one never shifts the positional
        // slots.
        if (param.name.empty())
            ++position;
        auto text = std::get_if<std::string>(&param.value);
        if (isStatement) {
            if (!text)
                return fail(214, "Procedure expects parameter '@statement' of type "
                                 "'ntext/nchar/nvarchar'.");
            statement = *text;
        } else if (isDeclarations) {
            if (text)
                declarations = *text;
            else if (!std::holds_alternative<std::monostate>(param.value))
                return fail(214, "Procedure expects parameter '@params' of type "
                                 "'ntext/nchar/nvarchar'.");
        } else {
            arguments.push_back(&param);
        }
    }
    if (!statement)
        return fail(201, "Procedure or function 'sp_executesql' expects parameter "
                         "'@statement', which was not supplied.");
    call.statement = *statement;
    // With no declarations an empty list is parsed, so every positional argument then exceeds it.
    auto declared = parseParameters(declarations.value_or(""));
    if (!declared)
        return fail(102, "Incorrect syntax near '" + declarations.value_or("") + "'.");
    std::size_t next = 0;
    for (const Param* argument : arguments) {
        std::string name = argument->name;
        if (name.empty()) {
            // With one declared parameter, a second positional argument fails here with 8144.
            if (next >= declared->size())
                return fail(8144, "Procedure or function sp_executesql has too many arguments "
                                  "specified.");
            name = (*declared)[next++].name;
        }
        call.arguments[name] = argument->value;
    }
    // Declared parameters nobody supplied take their defaults. Ones without a default stay absent,
    // and runSqlite then reports them as undeclared when the statement uses them.
    for (const auto& parameter : *declared)
        if (!call.arguments.count(parameter.name) && parameter.defaultValue)
            call.arguments[parameter.name] = *parameter.defaultValue;
    return call;
}

} // namespace

// One call level's state. A batch or RPC gets a Scope at depth 0, and each callProcedure builds
// the next with depth + 1.
struct SqliteSession::Scope {
    std::map<std::string, Value, NameLess> arguments; // names with their '@'
    std::string procedure;                            // empty in a batch
    int depth = 0;
    // SET NOCOUNT writes through this. At depth 0 it points at the session's flag, so the setting
    // lasts across requests. Inside a procedure it points at callProcedure's local copy, so the
    // change ends with the call.
    bool* noCount = nullptr;
    std::string_view text; // for line numbers
    // Offset in text of the statement being run; fail counts its line from here.
    std::size_t statementStart = 0;
    bool inProcedure() const { return depth > 0; }
};

SqliteSession::SqliteSession(sqlite3* db, std::string database)
    : db_(db), database_(std::move(database)) {
    // Every 1000 VM steps SQLite calls stopWhenCancelled. A nonzero return interrupts the
    // statement, and fail then reports the request as cancelled.
    sqlite3_progress_handler(db_, progressSteps, &SqliteSession::stopWhenCancelled, this);
}

SqliteSession::~SqliteSession() {
    // The session owns the connection from here on.
    sqlite3_close_v2(db_);
}

// SQLite's own interrupt is not used: it fails a statement still being read, and SQLite forgets
// it when the next statement starts. The session's flag lasts for the whole request instead.
void SqliteSession::cancel() {
    // Stays set until runBatch or runProcedure starts the next request.
    cancelled_ = true;
}

int SqliteSession::stopWhenCancelled(void* session) {
    // session is the this passed when the handler was installed.
    return static_cast<SqliteSession*>(session)->cancelled_ ? 1 : 0;
}

void SqliteSession::runBatch(const std::string& sql, ResultSink& sink) {
    cancelled_ = false;
    // From here on offsets and line numbers refer to this converted text.
    std::string text = sqliteText(sql);
    Scope scope;
    scope.noCount = &noCount_;
    scope.text = text;
    if (refuseStrayNul(text, scope, sink) != Outcome::Done)
        return;
    // A procedure definition takes the whole batch: it is stored, not run, and answered with a
    // single done carrying no row count.
    auto definition = defineProcedure(db_, text);
    if (definition.isDefinition) {
        if (definition.error)
            fail(*definition.error, scope, sink);
        else
            sink.statementDone(std::nullopt, false, false);
        return;
    }
    runStatements(text, scope, sink);
}

void SqliteSession::runProcedure(const std::string& name, const std::vector<Param>& params,
                                 ResultSink& sink) {
    cancelled_ = false;
    Scope scope;
    scope.noCount = &noCount_;
    callProcedure(name, params, CallKind::Rpc, scope, sink);
}

// Stamps the message with the scope's procedure and the line of its current statement. An RPC
// failure ends with procedureDone; any other ends its statement with the error flag set. Callers
// pass Failed upward, which stops the rest of the text.
SqliteSession::Outcome SqliteSession::fail(Message message, const Scope& scope, ResultSink& sink,
                                           CallKind kind) {
    // Whatever fails once the client cancelled (an interrupted statement among others) is the
    // cancel: the request reports nothing more.
    if (cancelled_)
        return Outcome::Cancelled;
    message.procedure = scope.procedure;
    message.line = lineAt(scope.text, scope.statementStart);
    sink.message(message);
    if (kind == CallKind::Rpc)
        sink.procedureDone(0, true);
    else
        sink.statementDone(std::nullopt, true, scope.inProcedure());
    return Outcome::Failed;
}

SqliteSession::Outcome SqliteSession::refuseStrayNul(std::string_view text, Scope& scope,
                                                     ResultSink& sink) {
    auto at = strayNul(text);
    if (!at)
        return Outcome::Done;
    // Setting statementStart here makes the reported line the one holding the U+0000.
    scope.statementStart = *at;
    return fail(syntaxError(tokenAt(text, *at)), scope, sink);
}

SqliteSession::Outcome SqliteSession::runStatements(std::string_view text, Scope& scope,
                                                    ResultSink& sink) {
    // Procedure bodies and sp_executesql text reach this point without passing through runBatch,
    // so the check is repeated here.
    if (auto outcome = refuseStrayNul(text, scope, sink); outcome != Outcome::Done)
        return outcome;
    // Built once per text; its anchors translate every statement's offsets for runSqlite.
    SqliteInput input(text);
    std::size_t pos = 0;
    for (;;) {
        skipBlanks(text, pos);
        while (pos < text.size() && text[pos] == ';') {
            ++pos;
            skipBlanks(text, pos);
        }
        if (pos >= text.size())
            return Outcome::Done;
        // Between statements a cancel ends the request before anything else starts.
        if (cancelled_)
            return Outcome::Cancelled;
        scope.statementStart = pos;
        // p is only a probe: when neither keyword matches, runSqlite must start at pos, before the
        // first word.
        std::size_t p = pos;
        Outcome outcome;
        if (takeKeyword(text, p, "SET")) {
            pos = p;
            outcome = runSet(text, pos, scope, sink);
        } else if (takeKeyword(text, p, "EXEC") || takeKeyword(text, p, "EXECUTE")) {
            pos = p;
            outcome = runExec(text, pos, scope, sink);
        } else {
            outcome = runSqlite(text, input, pos, scope, sink);
        }
        if (outcome != Outcome::Done)
            return outcome;
        // Every round reads on: text that nothing takes is a mistake, not a reason to stay.
        if (pos <= scope.statementStart)
            return fail(syntaxError(tokenAt(text, scope.statementStart)), scope, sink);
    }
}

// SQLite compiles only the first statement in the text it is given and points tail past it. That
// tail, mapped back to the original text, becomes the new pos.
SqliteSession::Outcome SqliteSession::runSqlite(std::string_view text, const SqliteInput& input,
                                                std::size_t& pos, Scope& scope, ResultSink& sink) {
    std::string_view sql = input.text();
    std::size_t start = input.toInput(pos);
    // Turns a pointer into SQLite's text into an offset into the original text.
    auto original = [&](const char* at) { return input.toOriginal(std::size_t(at - sql.data())); };
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data() + start, int(sql.size() - start), &stmt, &tail);
    if (rc != SQLITE_OK) {
        Message error = errorFromSqlite(sqlite3_errmsg(db_));
        // T-SQL needs no ';' between statements: where SQLite stumbles on a word that starts a
        // statement, the statement before it ends there.
        int offset = sqlite3_error_offset(db_);
        // For "SELECT 1 SELECT 2", SQLite fails near the second SELECT at offset 9. Preparing just
        // those 9 bytes compiles SELECT 1, and the next round starts at SELECT 2. An offset of 0
        // or below leaves nothing before the error to compile.
        if (offset <= 0 || !startsStatement(text, original(sql.data() + start + offset)) ||
            sqlite3_prepare_v2(db_, sql.data() + start, offset, &stmt, &tail) != SQLITE_OK)
            return fail(error, scope, sink);
    }
    std::size_t end = original(tail);
    Outcome outcome = Outcome::Done;
    if (stmt) { // nothing but blanks otherwise
        // Every parameter must name an argument of this scope. A plain batch has none, so any @x
        // in it fails as an undeclared variable.
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const char* name = sqlite3_bind_parameter_name(stmt, i);
            auto found = name ? scope.arguments.find(name) : scope.arguments.end();
            if (found == scope.arguments.end()) {
                outcome = fail(undeclaredVariable(name ? name : "?"), scope, sink);
                break;
            }
            bindValue(stmt, i, found->second);
        }
        if (outcome == Outcome::Done)
            outcome = runStatement(stmt, scope, reportsRowCount(text.substr(pos, end - pos)),
                                   nullptr, sink);
        // Finalized here on every path, since runStatement returns early on errors without
        // finalizing.
        sqlite3_finalize(stmt);
    }
    pos = end;
    return outcome;
}

// Handles SET options itself. SET @var is refused, and SET TRANSACTION ISOLATION LEVEL is accepted
// and ignored. A comma-separated option list follows otherwise: NOCOUNT in it needs ON or OFF,
// while other options accept ON, OFF, a literal or a name and do nothing.
SqliteSession::Outcome SqliteSession::runSet(std::string_view text, std::size_t& pos, Scope& scope,
                                             ResultSink& sink) {
    skipBlanks(text, pos);
    if (pos < text.size() && text[pos] == '@')
        return fail(serverError("Variables are not supported by this server."), scope, sink);
    if (takeKeyword(text, pos, "TRANSACTION")) {
        // SET TRANSACTION ISOLATION LEVEL <one or two words>: SQLite is always serializable.
        for (auto word : {"ISOLATION", "LEVEL"}) {
            skipBlanks(text, pos);
            if (!takeKeyword(text, pos, word))
                return fail(syntaxError(tokenAt(text, pos)), scope, sink);
        }
        skipBlanks(text, pos);
        for (auto word : {"READ", "REPEATABLE", "SNAPSHOT", "SERIALIZABLE"})
            if (takeKeyword(text, pos, word)) {
                // After any of the four level words, one of COMMITTED, UNCOMMITTED or READ is
                // taken when present.
                skipBlanks(text, pos);
                if (!takeKeyword(text, pos, "COMMITTED") && !takeKeyword(text, pos, "UNCOMMITTED"))
                    takeKeyword(text, pos, "READ");
                return Outcome::Done;
            }
        return fail(syntaxError(tokenAt(text, pos)), scope, sink);
    }
    bool setsNoCount = false;
    for (;;) {
        auto option = takeName(text, pos);
        if (!option)
            return fail(syntaxError(tokenAt(text, pos)), scope, sink);
        // SET ANSI_NULLS, NOCOUNT ON still sets NOCOUNT, because every name in the list is
        // checked.
        setsNoCount |= equalsIgnoringCase(*option, "NOCOUNT");
        skipBlanks(text, pos);
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            skipBlanks(text, pos);
            continue;
        }
        break;
    }
    // Kept so a missing value is reported where the value should have been.
    std::size_t valueStart = pos;
    bool on = takeKeyword(text, pos, "ON");
    bool off = !on && takeKeyword(text, pos, "OFF");
    if (setsNoCount) {
        if (!on && !off)
            return fail(syntaxError(tokenAt(text, valueStart)), scope, sink);
        *scope.noCount = on;
        return Outcome::Done;
    }
    if (on || off)
        return Outcome::Done;
    // Other options take a number, a word or a string (TEXTSIZE 2147483647, DATEFORMAT mdy).
    auto literal = takeLiteral(text, pos);
    if (literal.error == LiteralError::None)
        return Outcome::Done;
    if (takeName(text, pos))
        return Outcome::Done;
    return fail(syntaxError(tokenAt(text, valueStart)), scope, sink);
}

// Parses EXEC [@status =] name [[@p =] literal [OUTPUT|OUT], ...] and calls the procedure. The
// argument list ends at the end of the text, at ';', or at a word where no argument is owed. "EXEC
// p 1 SELECT 2" therefore calls p with 1 and leaves pos at SELECT for runStatements.
SqliteSession::Outcome SqliteSession::runExec(std::string_view text, std::size_t& pos, Scope& scope,
                                              ResultSink& sink) {
    skipBlanks(text, pos);
    // EXEC @status = name: the status is always 0 here and has nowhere to go.
    if (pos < text.size() && text[pos] == '@') {
        std::size_t p = pos;
        takeName(text, p);
        skipBlanks(text, p);
        // Without '=', pos stays at the '@' and the name is read from there.
        if (p < text.size() && text[p] == '=') {
            pos = p + 1;
            skipBlanks(text, pos);
        }
    }
    auto name = takeObjectName(text, pos);
    if (!name)
        return fail(syntaxError(tokenAt(text, pos)), scope, sink);
    std::vector<Param> params;
    bool needArgument = false;
    for (;;) {
        skipBlanks(text, pos);
        if (pos >= text.size() || text[pos] == ';') {
            if (needArgument)
                return fail(syntaxError(tokenAt(text, pos)), scope, sink);
            break;
        }
        Param param;
        if (text[pos] == '@') {
            auto parameterName = takeName(text, pos);
            skipBlanks(text, pos);
            // "@a" not followed by '=' is a variable reference, and no variables exist here.
            if (!parameterName || pos >= text.size() || text[pos] != '=') {
                // A variable as an argument: we have none.
                return fail(undeclaredVariable(parameterName ? *parameterName : "@"), scope, sink);
            }
            ++pos;
            skipBlanks(text, pos);
            param.name = *parameterName;
        }
        auto literal = takeLiteral(text, pos);
        if (literal.error == LiteralError::UnclosedQuote)
            return fail(unclosedQuote(literal.unclosedRest), scope, sink);
        if (literal.error == LiteralError::NotALiteral) {
            // After the name a word starts the next statement; elsewhere it is a mistake.
            std::size_t probe = pos;
            if (!needArgument && param.name.empty() && takeName(text, probe))
                break;
            if (pos < text.size() && text[pos] == '@')
                return fail(undeclaredVariable(tokenAt(text, pos)), scope, sink);
            return fail(syntaxError(tokenAt(text, pos)), scope, sink);
        }
        param.value = std::move(literal.value);
        params.push_back(std::move(param));
        skipBlanks(text, pos);
        if (!takeKeyword(text, pos, "OUTPUT"))
            takeKeyword(text, pos, "OUT");
        skipBlanks(text, pos);
        // Only a comma after an argument continues the list.
        needArgument = pos < text.size() && text[pos] == ',';
        if (!needArgument)
            break;
        ++pos;
    }
    // Kind Batch makes failures before the body end with statementDone rather than procedureDone.
    return callProcedure(*name, params, CallKind::Batch, scope, sink);
}

// Runs sp_executesql text, a catalogue query, or a stored procedure's body in a new Scope one
// level deeper. Failures before the body runs are reported through the caller's scope, so their
// line is that of the EXEC. Only the outermost call, from a batch or an RPC, ends with
// procedureDone.
SqliteSession::Outcome SqliteSession::callProcedure(const std::string& name,
                                                    const std::vector<Param>& params, CallKind kind,
                                                    const Scope& caller, ResultSink& sink) {
    if (caller.depth >= maxNesting)
        return fail(Message{217,
                            1,
                            16,
                            "Maximum stored procedure, function, trigger, or view nesting "
                            "level exceeded (limit 32).",
                            {},
                            1},
                    caller, sink, kind);
    bool topLevel = caller.depth == 0;
    // A copy of the caller's NOCOUNT, so SET NOCOUNT inside the call does not leak out to the
    // caller.
    bool localNoCount = *caller.noCount;
    Scope scope;
    scope.depth = caller.depth + 1;
    scope.noCount = &localNoCount;
    Outcome outcome;
    std::string body;
    if (equalsIgnoringCase(name, "sp_executesql")) {
        auto call = dynamicSql(params);
        if (call.error)
            return fail(*call.error, caller, sink, kind);
        // No procedure name is set, so errors in the dynamic text name none, and their lines count
        // from the start of that text.
        scope.arguments.insert(call.arguments.begin(), call.arguments.end());
        // The statement comes in as a client value, not through runBatch, so it is converted here.
        body = sqliteText(call.statement);
        scope.text = body;
        outcome = runStatements(body, scope, sink);
    } else if (isCatalogueProcedure(name)) {
        auto call = catalogueQuery(name, params, database_);
        if (call.error)
            return fail(*call.error, caller, sink, kind);
        scope.procedure = name;
        sqlite3_stmt* stmt = nullptr;
        // Only the first statement of the catalogue SQL is compiled, read up to its terminating
        // NUL.
        if (sqlite3_prepare_v2(db_, call.query->sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return fail(errorFromSqlite(sqlite3_errmsg(db_)), caller, sink, kind);
        for (std::size_t i = 0; i < call.query->arguments.size(); ++i)
            bindValue(stmt, int(i + 1), call.query->arguments[i]);
        // No row count is reported, and the fixed columns keep the result's shape independent of
        // declared types.
        outcome = runStatement(stmt, scope, false, &call.query->columns, sink);
        sqlite3_finalize(stmt);
    } else {
        auto procedure = loadProcedure(db_, name);
        if (!procedure)
            return fail(procedureNotFound(name), caller, sink, kind);
        scope.procedure = procedure->name;
        std::size_t position = 0;
        for (const auto& param : params) {
            const ProcedureParameter* target = nullptr;
            if (param.name.empty()) {
                if (position < procedure->parameters.size())
                    target = &procedure->parameters[position++];
                else
                    return fail(Message{8144,
                                        1,
                                        16,
                                        "Procedure or function " + procedure->name +
                                            " has too many arguments specified.",
                                        {},
                                        1},
                                caller, sink, kind);
            } else {
                // Names match in any letter case; the parameter's stored name becomes the argument
                // key.
                for (const auto& p : procedure->parameters)
                    if (equalsIgnoringCase(p.name, param.name))
                        target = &p;
                if (!target)
                    return fail(Message{8145,
                                        1,
                                        16,
                                        param.name + " is not a parameter for procedure " +
                                            procedure->name + ".",
                                        {},
                                        1},
                                caller, sink, kind);
            }
            // Giving a parameter twice keeps the later value.
            scope.arguments[target->name] = param.value;
        }
        // Each parameter still missing takes its default; the first one without a default, in
        // declaration order, ends the call with 201.
        for (const auto& p : procedure->parameters) {
            if (scope.arguments.count(p.name))
                continue;
            if (!p.defaultValue)
                return fail(Message{201,
                                    1,
                                    16,
                                    "Procedure or function '" + procedure->name +
                                        "' expects parameter '" + p.name +
                                        "', which was not supplied.",
                                    {},
                                    1},
                            caller, sink, kind);
            scope.arguments[p.name] = *p.defaultValue;
        }
        body = sqliteText(procedure->body);
        scope.text = body;
        outcome = runStatements(body, scope, sink);
    }
    // A cancelled call reports nothing more, not even procedureDone.
    if (outcome == Outcome::Cancelled)
        return outcome;
    if (topLevel)
        sink.procedureDone(0, outcome == Outcome::Failed);
    return outcome;
}

// Steps once before reading the column count, so types can come from the first row. Statements
// without columns report sqlite3_changes64 only when asked and NOCOUNT is off; for example, an
// UPDATE of 3 rows reports 3. Statements with columns send the columns and then each row coerced
// to its column, and report the number of rows sent unless NOCOUNT is on.
SqliteSession::Outcome SqliteSession::runStatement(sqlite3_stmt* stmt, const Scope& scope,
                                                   bool reportsCount,
                                                   const std::vector<Column>* fixedColumns,
                                                   ResultSink& sink) {
    int rc = sqlite3_step(stmt);
    int count = sqlite3_column_count(stmt);
    auto stepFailed = [&]() { return fail(errorFromSqlite(sqlite3_errmsg(db_)), scope, sink); };
    if (count == 0) {
        // Stepped to completion, so the statement finishes before changes are counted.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE)
            return stepFailed();
        std::optional<std::int64_t> rows;
        if (reportsCount && !*scope.noCount)
            rows = sqlite3_changes64(db_);
        sink.statementDone(rows, false, scope.inProcedure());
        return Outcome::Done;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return stepFailed();
    std::vector<Column> columns =
        fixedColumns ? *fixedColumns : resultColumns(stmt, rc == SQLITE_ROW);
    sink.columns(columns);
    std::vector<Value> values(columns.size());
    std::int64_t rows = 0;
    while (rc == SQLITE_ROW) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            values[i] = readValue(stmt, int(i));
            // coerceValue may rewrite the value in place to fit its column; an error ends the
            // result set.
            if (auto error = coerceValue(columns[i], values[i]))
                return fail(*error, scope, sink);
        }
        if (!sink.row(values)) {
            // The sink refused the row, so the request is treated as cancelled, and any later
            // failure stays silent too.
            cancelled_ = true;
            return Outcome::Cancelled;
        }
        ++rows;
        // Checked after every row, so a cancel takes effect between rows as well as through the
        // progress handler.
        if (cancelled_)
            return Outcome::Cancelled;
        rc = sqlite3_step(stmt);
    }
    if (rc != SQLITE_DONE)
        return stepFailed();
    sink.statementDone(*scope.noCount ? std::nullopt : std::optional<std::int64_t>(rows), false,
                       scope.inProcedure());
    return Outcome::Done;
}

// The database name given by the client must resolve through findDatabase to an existing file. The
// file is opened read-write without create, so a missing file is refused as well. Both refusals
// give the same 4060 login message.
std::unique_ptr<Session> openSession(const std::filesystem::path& dataDir,
                                     const std::string& database, const std::string& /*user*/,
                                     Message* error) {
    auto refuse = [&]() -> std::unique_ptr<Session> {
        if (error)
            *error = Message{
                4060,
                1,
                11,
                "Cannot open database \"" + database + "\" requested by the login. The login failed.",
                {},
                1};
        return nullptr;
    };
    auto found = findDatabase(dataDir, database);
    if (!found)
        return refuse();
    sqlite3* db = nullptr;
    // NOMUTEX means SQLite does not serialize access to this connection, so one session must not
    // be used from two threads at once.
    if (sqlite3_open_v2(found->file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, and that handle still has to be
        // closed.
        sqlite3_close_v2(db);
        return refuse();
    }
    // Applied before the session exists, so every client statement runs with these limits.
    configureConnection(db);
    return std::make_unique<SqliteSession>(db, found->name);
}

void configureConnection(sqlite3* db) {
    // A lock held elsewhere is waited on, up to 5 seconds, instead of failing at once.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // Clients must not reach files outside the data folder: no ATTACH, no schema tricks.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // Defensive mode turns off SQLite features that let SQL alter the database file's schema or
    // internals directly, and loading extensions is switched off as well.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
}

} // namespace standin
