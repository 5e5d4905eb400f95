#pragma once
// The catalogue procedures the ODBC driver calls (sp_tables for SQLTables, sp_columns for
// SQLColumns), answered from SQLite's own catalogue. The stand-in's internal tables
// (sqlite_*, standin_*) are never listed.

#include "Engine.h"

#include <optional>
#include <string>
#include <vector>

namespace standin {

// One query the session runs with fixed result columns; arguments bind to ?1, ?2, ...
struct CatalogueQuery {
    std::vector<Column> columns;
    std::string sql;
    std::vector<Value> arguments;
};

bool isCatalogueProcedure(const std::string& name);

// The query for a catalogue procedure, or the error for arguments it does not take.
struct CatalogueCall {
    std::optional<CatalogueQuery> query;
    std::optional<Message> error;
};
CatalogueCall catalogueQuery(const std::string& name, const std::vector<Param>& params,
                             const std::string& database);

} // namespace standin
