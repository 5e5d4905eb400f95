/*
 * Answers the driver's statement procedures from a per-connection map of prepared statements. run
 * matches the call name and takes the statement text and declaration list from fixed parameter
 * positions. It then stores them under a new handle, looks one up, or passes them on. execute runs
 * a statement that has no values as a plain batch. Otherwise it rebuilds an sp_executesql call for
 * the session, naming positional values from the declaration list. Each error goes out as a
 * message followed by statement-done and procedure-done tokens.
 */
#include "StatementProcedures.h"

#include <algorithm>
#include <cctype>

namespace standin::tds {
namespace {

// Only a is lowercased, so b must be given in lowercase.
bool sameName(const std::string& a, const char* b) {
    std::size_t n = std::char_traits<char>::length(b);
    return a.size() == n && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == y;
           });
}

// Null when the position is absent or does not hold text, for example NULL or an integer.
const std::string* textAt(const std::vector<Param>& params, std::size_t index) {
    return index < params.size() ? std::get_if<std::string>(&params[index].value) : nullptr;
}

std::optional<std::int64_t> integerAt(const std::vector<Param>& params, std::size_t index) {
    if (index < params.size())
        if (auto i = std::get_if<std::int64_t>(&params[index].value))
            return *i;
    return std::nullopt;
}

void fail(ResponseWriter& sink, const std::string& procedure, int number, std::string text) {
    sink.message({number, 1, 16, std::move(text), procedure, 1});
    sink.statementDone(std::nullopt, true, true);
    sink.procedureDone(1, true);
}

void missing(ResponseWriter& sink, const std::string& procedure, const char* parameter) {
    fail(sink, procedure, 201,
         "Procedure or function '" + procedure + "' expects parameter '" + parameter +
             "', which was not supplied.");
}

} // namespace

// depth keeps the comma in "decimal(10,2)" from starting a new name. expectName stops a later '@'
// in the same declaration from being taken. "@P1 int, @P2 decimal(10,2) OUTPUT" gives @P1 and @P2.
std::vector<std::string> declaredParameterNames(const std::string& declarations) {
    std::vector<std::string> names;
    int depth = 0;
    bool expectName = true;
    for (std::size_t k = 0; k < declarations.size(); ++k) {
        char c = declarations[k];
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = std::max(0, depth - 1);
        else if (c == ',' && depth == 0)
            expectName = true;
        else if (c == '@' && expectName && depth == 0) {
            std::size_t end = k + 1;
            while (end < declarations.size() &&
                   (std::isalnum(static_cast<unsigned char>(declarations[end])) ||
                    declarations[end] == '_' || declarations[end] == '@' ||
                    declarations[end] == '#' || declarations[end] == '$'))
                ++end;
            names.push_back(declarations.substr(k, end - k));
            expectName = false;
            // The loop's increment then lands on the first character after the name.
            k = end - 1;
        }
    }
    return names;
}

std::int32_t StatementProcedures::prepare(Prepared statement) {
    // Handles start at 1, so 0 is free to mean failure.
    if (prepared_.size() >= maxPrepared)
        return 0;
    std::int32_t handle = nextHandle_++;
    if (nextHandle_ <= 0)
        nextHandle_ = 1;
    prepared_[handle] = std::move(statement);
    return handle;
}

void StatementProcedures::execute(const Prepared& statement, const std::vector<Param>& values,
                                  std::size_t first, Session& session, ResponseWriter& sink) {
    if (values.size() <= first) {
        session.runBatch(statement.statement, sink);
        sink.procedureDone(0, false);
        return;
    }
    std::vector<std::string> names = declaredParameterNames(statement.declarations);
    std::vector<Param> params{{"@stmt", statement.statement}, {"@params", statement.declarations}};
    for (std::size_t k = first; k < values.size(); ++k) {
        // The kth unnamed value takes the kth declared name. Named values keep their names, and
        // values beyond the declarations stay unnamed.
        Param p = values[k];
        if (p.name.empty() && k - first < names.size())
            p.name = names[k - first];
        params.push_back(std::move(p));
    }
    session.runProcedure("sp_executesql", params, sink);
}

bool StatementProcedures::run(const RpcCall& call, Session& session, ResponseWriter& sink) {
    const auto& p = call.params;
    const std::string& name = call.name;
    if (sameName(name, "sp_executesql")) {
        auto statement = textAt(p, 0);
        if (!statement) {
            missing(sink, "sp_executesql", "@statement");
            return true;
        }
        auto declarations = textAt(p, 1);
        // sp_executesql: statement at 0, declarations at 1, values from 2. Missing declarations
        // count as empty.
        execute({declarations ? *declarations : "", *statement}, p, 2, session, sink);
        return true;
    }
    bool prepExec = sameName(name, "sp_prepexec");
    if (prepExec || sameName(name, "sp_prepare")) {
        // For sp_prepare and sp_prepexec, position 0 is the handle, 1 the declarations, 2 the
        // statement, and values start at 3. Example: [handle, "@P1 int", "select @P1", 5] sends 5
        // as @P1.
        auto statement = textAt(p, 2);
        if (!statement) {
            missing(sink, name, "@stmt");
            return true;
        }
        auto declarations = textAt(p, 1);
        Prepared prepared{declarations ? *declarations : "", *statement};
        std::int32_t handle = prepare(prepared);
        if (handle == 0) {
            fail(sink, name, 8179, "Too many prepared statements on this connection.");
            return true;
        }
        if (prepExec)
            execute(prepared, p, 3, session, sink);
        else
            sink.procedureDone(0, false);
        // The handle output follows whatever execute or procedureDone has already written.
        sink.outputParameter(0, "@handle", handle);
        return true;
    }
    if (sameName(name, "sp_execute") || sameName(name, "sp_unprepare")) {
        auto handle = integerAt(p, 0);
        // An absent or non-integer handle is treated as not found and shown as NULL.
        auto found = handle ? prepared_.find(static_cast<std::int32_t>(*handle)) : prepared_.end();
        if (found == prepared_.end()) {
            fail(sink, name, 8179,
                 "Could not find prepared statement with handle " +
                     (handle ? std::to_string(*handle) : std::string("NULL")) + ".");
            return true;
        }
        if (sameName(name, "sp_unprepare")) {
            prepared_.erase(found);
            sink.procedureDone(0, false);
        } else {
            // execute gets a copy, so the statement stays valid even if prepared_ changes while it
            // runs.
            Prepared copy = found->second;
            execute(copy, p, 1, session, sink);
        }
        return true;
    }
    // False lets the caller deal with any other procedure.
    return false;
}

} // namespace standin::tds
