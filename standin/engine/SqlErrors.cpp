#include "SqlErrors.h"

#include <string_view>

namespace standin {
namespace {

Message error(int number, std::string text) {
    return Message{number, 1, 16, std::move(text), {}, 1};
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// SQLite names a token as: near "X": syntax error
std::string nearToken(const std::string& text) {
    // For 'near "FROM": syntax error' this gives FROM. Without that quote pair the token is empty,
    // and the message reads "Incorrect syntax near ''.".
    auto open = text.find("near \"");
    if (open == std::string::npos)
        return {};
    // 6 is the length of 'near "' itself.
    open += 6;
    auto close = text.rfind("\": syntax error");
    if (close == std::string::npos || close < open)
        return {};
    return text.substr(open, close - open);
}

} // namespace

Message errorFromSqlite(const std::string& text) {
    struct Prefixed {
        std::string_view prefix;
        int number;
        std::string_view before, after;
    };
    // The entries are tried in order, and the name is the text after the prefix.
    static const Prefixed named[] = {
        {"no such table: ", 208, "Invalid object name '", "'."},
        {"no such view: ", 208, "Invalid object name '", "'."},
        {"no such column: ", 207, "Invalid column name '", "'."},
        {"no such function: ", 195, "'", "' is not a recognized built-in function name."},
        {"table ", 2714, "There is already an object named '", "' in the database."},
    };
    for (const auto& p : named) {
        if (!startsWith(text, p.prefix))
            continue;
        std::string name = text.substr(p.prefix.size());
        // Many SQLite messages start with "table ", so only one that goes on to " already exists"
        // is taken; others move on to the next entry.
        if (p.number == 2714) { // "table X already exists"
            auto end = name.find(" already exists");
            if (end == std::string::npos)
                continue;
            name.resize(end);
        }
        // "no such table: main.RULES" is reported as 'RULES'.
        if (p.number == 208 && startsWith(name, "main."))
            name.erase(0, 5);
        return error(p.number, std::string(p.before) + name + std::string(p.after));
    }
    // This is checked after the prefixes, so any remaining text containing "syntax error" becomes
    // 102.
    if (text.find("syntax error") != std::string::npos)
        return syntaxError(nearToken(text));
    if (text == "incomplete input")
        return error(102, "Incorrect syntax near the end of the batch.");
    if (startsWith(text, "UNIQUE constraint failed: ") ||
        startsWith(text, "PRIMARY KEY constraint failed"))
        return error(2627, "Violation of UNIQUE KEY constraint. Cannot insert duplicate key (" +
                               text + ").");
    if (startsWith(text, "NOT NULL constraint failed: "))
        return error(515, "Cannot insert the value NULL into column '" + text.substr(28) +
                              "'; column does not allow nulls. INSERT fails.");
    return serverError(text);
}

Message syntaxError(const std::string& token) {
    return error(102, "Incorrect syntax near '" + token + "'.");
}

Message unclosedQuote(const std::string& rest) {
    return error(105, "Unclosed quotation mark after the character string '" + rest + "'.");
}

Message procedureNotFound(const std::string& name) {
    return error(2812, "Could not find stored procedure '" + name + "'.");
}

Message undeclaredVariable(const std::string& name) {
    return error(137, "Must declare the scalar variable \"" + name + "\".");
}

Message serverError(const std::string& text) {
    return error(50000, text);
}

} // namespace standin
