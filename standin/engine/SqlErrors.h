#pragma once
// SQL Server's error numbers and texts for what SQLite reports, and the few errors the
// stand-in raises itself.

#include "Engine.h"

#include <string>

namespace standin {

// From SQLite's message text, e.g. "no such table: RULES" -> 208 "Invalid object name 'RULES'.".
// Anything not recognised is 50000 with SQLite's own text.
Message errorFromSqlite(const std::string& sqliteText);

Message syntaxError(const std::string& token);       // 102
Message unclosedQuote(const std::string& rest);      // 105
Message procedureNotFound(const std::string& name);  // 2812
Message undeclaredVariable(const std::string& name); // 137
Message serverError(const std::string& text);        // 50000

} // namespace standin
