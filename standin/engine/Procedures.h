#pragma once
// Stored procedures kept in the database itself, in the table standin_procedures
// (name, parameters, body):
//   name        the procedure's name, matched without regard to case;
//   parameters  the parameter list as declared, e.g. "@formula NVARCHAR(4000), @n INT = 0"
//               (types are read over; "= literal" gives a default);
//   body        SQLite statements separated by ';', run in order, with the arguments bound as
//               the named parameters @formula, @n, ...; SET NOCOUNT ON/OFF inside holds for
//               the call only; EXEC of another procedure is allowed.
// A batch "CREATE [OR ALTER] PROC[EDURE] name params AS body" (the whole batch, as in T-SQL)
// fills the table; "DROP PROC[EDURE] name" empties a row. An outer BEGIN ... END is dropped.

#include "Engine.h"

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace standin {

struct ProcedureParameter {
    std::string name; // with its '@'
    std::optional<Value> defaultValue;
};

struct Procedure {
    std::string name;
    std::vector<ProcedureParameter> parameters;
    std::string body;
};

inline constexpr const char* procedureTableSql =
    "CREATE TABLE IF NOT EXISTS standin_procedures("
    "name TEXT PRIMARY KEY COLLATE NOCASE, parameters TEXT NOT NULL, body TEXT NOT NULL)";

// Nothing when the text is not a parameter list.
std::optional<std::vector<ProcedureParameter>> parseParameters(const std::string& declared);

// A definition batch. Nothing when the batch is not CREATE/ALTER/DROP PROCEDURE; otherwise
// either the error to report or the work done (the procedure stored or dropped).
struct DefinitionResult {
    bool isDefinition = false;
    std::optional<Message> error;
};
DefinitionResult defineProcedure(sqlite3* db, const std::string& batch);

// The stored procedure of that name; nothing when there is none (or no table at all).
std::optional<Procedure> loadProcedure(sqlite3* db, const std::string& name);

} // namespace standin
