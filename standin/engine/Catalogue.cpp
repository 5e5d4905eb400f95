#include "Catalogue.h"

#include "DataFolder.h"
#include "SqlErrors.h"
#include "SqlText.h"

namespace standin {
namespace {

Column text(const char* name, SqlType type = SqlType::NVarChar, int length = 128) {
    return Column{name, type, length, 0, 0};
}
Column number(const char* name, SqlType type) {
    return Column{name, type, 0, 0, 0};
}

// The user's tables and views, without the internal ones.
const char* userObjects =
    "SELECT name, type FROM sqlite_schema WHERE type IN ('table', 'view') "
    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'standin\\_%' ESCAPE '\\'";

// Named or positional arguments against the procedure's parameter names.
struct Arguments {
    // There is one slot per parameter name, in the procedure's own order. An empty slot is a
    // parameter the caller did not pass, while an explicit NULL is a present monostate.
    std::vector<std::optional<Value>> values;
    // When this is set, the values may be only partly filled.
    std::optional<Message> error;
};

Arguments bind(const std::string& procedure, const std::vector<std::string>& names,
               const std::vector<Param>& params) {
    Arguments result;
    result.values.resize(names.size());
    std::size_t position = 0;
    // Unnamed parameters fill slots from the first onward, counting only unnamed ones. A named
    // parameter goes to the slot whose name matches case-insensitively, and a repeated name keeps
    // the later value. For example, ('x', @table_type = 'TABLE') fills slot 0 with 'x' and slot 3
    // with 'TABLE'.
    for (const auto& param : params) {
        // names.size() means no slot. A positional parameter past the last slot keeps this value
        // and is refused below as too many arguments.
        std::size_t index = names.size();
        if (param.name.empty()) {
            index = position++;
        } else {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (equalsIgnoringCase(names[i], param.name))
                    index = i;
            if (index == names.size()) {
                result.error = Message{
                    8145,      1,
                    16,        param.name + " is not a parameter for procedure " + procedure + ".",
                    procedure, 1};
                return result;
            }
        }
        if (index >= names.size()) {
            result.error =
                Message{8144,
                        1,
                        16,
                        "Procedure or function " + procedure + " has too many arguments specified.",
                        procedure,
                        1};
            return result;
        }
        result.values[index] = param.value;
    }
    return result;
}

// A pattern argument: NULL or missing matches everything.
Value pattern(const std::optional<Value>& v) {
    if (!v || std::holds_alternative<std::monostate>(*v))
        return std::string("%");
    if (auto s = std::get_if<std::string>(&*v))
        return *s;
    // An argument that is not text, such as a number, also matches everything.
    return std::string("%");
}

// This is true only for a present empty text, not for NULL or a missing argument. The ODBC
// enumerations below depend on that difference.
bool isEmptyText(const std::optional<Value>& v) {
    auto s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s && s->empty();
}

bool isText(const std::optional<Value>& v, const char* wanted) {
    auto s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s && *s == wanted;
}

// "'TABLE','VIEW'" or "TABLE, VIEW" -> the SQLite types asked for; NULL means all.
std::string typeFilter(const std::optional<Value>& v) {
    auto s = v ? std::get_if<std::string>(&*v) : nullptr;
    // With no filter or an empty text, the condition "1" keeps every row.
    if (!s || s->empty())
        return "1";
    bool tables = false, views = false;
    std::string word;
    // The appended comma closes the last word. Quotes and blanks are removed and case is ignored,
    // so "'table', 'View'" asks for both. Other words are ignored, and a list naming neither gives
    // "0", which lists nothing.
    for (char c : *s + ",") {
        if (c == ',') {
            std::string upper;
            for (char w : word)
                if (w != '\'' && w != ' ')
                    upper += char(std::toupper(static_cast<unsigned char>(w)));
            tables |= upper == "TABLE";
            views |= upper == "VIEW";
            word.clear();
        } else {
            word += c;
        }
    }
    if (tables && views)
        return "1";
    return tables ? "type = 'table'" : views ? "type = 'view'" : "0";
}

std::vector<Column> tablesColumns() {
    return {text("TABLE_QUALIFIER"), text("TABLE_OWNER"), text("TABLE_NAME"),
            text("TABLE_TYPE", SqlType::VarChar, 32), text("REMARKS", SqlType::VarChar, 254)};
}

CatalogueCall spTables(const std::vector<Param>& params, const std::string& database) {
    auto args = bind("sp_tables",
                     {"@table_name", "@table_owner", "@table_qualifier", "@table_type"}, params);
    if (args.error)
        return {std::nullopt, args.error};
    const auto& name = args.values[0];
    const auto& owner = args.values[1];
    const auto& qualifier = args.values[2];
    const auto& type = args.values[3];
    // sql and arguments are filled by whichever case below applies.
    CatalogueQuery query{tablesColumns(), {}, {}};
    // The enumerations ODBC defines for SQLTables: catalogues, owners, table types.
    if (isText(qualifier, "%") && isEmptyText(owner) && isEmptyText(name)) {
        // With qualifier '%' and empty owner and name, the only catalogue listed is the current
        // database.
        query.sql = "SELECT ?1, NULL, NULL, NULL, NULL";
        query.arguments = {database};
    } else if (isText(owner, "%") && isEmptyText(qualifier) && isEmptyText(name)) {
        // 'dbo' is the only owner ever reported.
        query.sql = "SELECT NULL, 'dbo', NULL, NULL, NULL";
    } else if (isText(type, "%") && isEmptyText(qualifier) && isEmptyText(owner) &&
               isEmptyText(name)) {
        query.sql = "SELECT NULL, NULL, NULL, 'TABLE', NULL UNION ALL "
                    "SELECT NULL, NULL, NULL, 'VIEW', NULL";
    } else {
        // The qualifier and owner patterns are tested against the database name and 'dbo', not
        // against rows, so a mismatch empties the whole result. Rows sort by TABLE_TYPE and then
        // TABLE_NAME.
        query.sql = std::string("SELECT ?1, 'dbo', name, CASE type WHEN 'table' THEN 'TABLE' "
                                "ELSE 'VIEW' END, NULL FROM (") +
                    userObjects +
                    ") WHERE name LIKE ?2 ESCAPE '\\' AND ?3 LIKE ?4 ESCAPE '\\' "
                    "AND 'dbo' LIKE ?5 ESCAPE '\\' AND " +
                    typeFilter(type) + " ORDER BY 4, 3";
        // The database name is bound twice. ?1 fills TABLE_QUALIFIER, and ?3 is tested against the
        // qualifier pattern in ?4.
        query.arguments = {database, pattern(name), database, pattern(qualifier), pattern(owner)};
    }
    return {query, std::nullopt};
}

// ODBC type numbers, SQL Server type names and sizes for sp_columns, from the declared type.
const char* columnTypeCase =
    "CASE WHEN t LIKE 'NVARCHAR%' OR t LIKE 'TEXT%' OR t = '' THEN -9 "
    "WHEN t LIKE 'NCHAR%' THEN -8 WHEN t LIKE 'VARCHAR%' THEN 12 WHEN t LIKE 'CHAR%' THEN 1 "
    "WHEN t LIKE 'BIGINT%' THEN -5 WHEN t LIKE 'SMALLINT%' THEN 5 WHEN t LIKE 'TINYINT%' THEN -6 "
    "WHEN t LIKE 'INT%' THEN 4 WHEN t LIKE 'BIT%' THEN -7 WHEN t LIKE 'DECIMAL%' THEN 3 "
    "WHEN t LIKE 'NUMERIC%' THEN 2 WHEN t LIKE 'FLOAT%' OR t LIKE 'DOUBLE%' THEN 6 "
    "WHEN t LIKE 'REAL%' THEN 7 WHEN t LIKE 'DATETIME%' THEN 93 WHEN t LIKE 'DATE%' THEN 91 "
    "WHEN t LIKE 'TIME%' THEN 92 WHEN t LIKE 'VARBINARY%' OR t LIKE 'BLOB%' THEN -3 "
    "WHEN t LIKE 'BINARY%' THEN -2 ELSE -9 END";

CatalogueCall spColumns(const std::vector<Param>& params, const std::string& database) {
    auto args = bind("sp_columns",
                     {"@table_name", "@table_owner", "@table_qualifier", "@column_name", "@ODBCVer",
                      "@fUsePattern"},
                     params);
    if (args.error)
        return {std::nullopt, args.error};
    // An absent @table_name gives SQL Server's error 201 even when other arguments are given. An
    // explicit NULL is bound and matches every table.
    if (!args.values[0])
        return {std::nullopt, Message{201, 1, 16,
                                      "Procedure or function 'sp_columns' expects parameter "
                                      "'@table_name', which was not supplied.",
                                      "sp_columns", 1}};
    CatalogueQuery query;
    query.columns = {text("TABLE_QUALIFIER"),
                     text("TABLE_OWNER"),
                     text("TABLE_NAME"),
                     text("COLUMN_NAME"),
                     number("DATA_TYPE", SqlType::SmallInt),
                     text("TYPE_NAME"),
                     number("PRECISION", SqlType::Int),
                     number("LENGTH", SqlType::Int),
                     number("SCALE", SqlType::SmallInt),
                     number("RADIX", SqlType::SmallInt),
                     number("NULLABLE", SqlType::SmallInt),
                     text("REMARKS", SqlType::VarChar, 254),
                     text("COLUMN_DEF", SqlType::NVarChar, 4000),
                     number("SQL_DATA_TYPE", SqlType::SmallInt),
                     number("SQL_DATETIME_SUB", SqlType::SmallInt),
                     number("CHAR_OCTET_LENGTH", SqlType::Int),
                     number("ORDINAL_POSITION", SqlType::Int),
                     text("IS_NULLABLE", SqlType::VarChar, 254),
                     number("SS_DATA_TYPE", SqlType::TinyInt)};
    // The length in parentheses of the declared type, if any.
    const char* size = "CAST(NULLIF(substr(t, instr(t, '(') + 1), '') AS INTEGER)";
    // The same CASE supplies both DATA_TYPE and SQL_DATA_TYPE, and a type it does not know becomes
    // -9.
    std::string dataType = columnTypeCase;
    // t is the declared type in upper case without outer blanks. TYPE_NAME is t in lower case up
    // to "(", or nvarchar when no type is declared. PRECISION and LENGTH both take the leading
    // integer after "(": NVARCHAR(50) gives 50, and DECIMAL(10,2) gives 10 because the CAST reads
    // "10,2)" up to the comma. A type without "(" gives 0.
    query.sql = "SELECT ?1, 'dbo', tname, cname, " + dataType +
                ", lower(CASE WHEN instr(t, '(') > 0 "
                "THEN substr(t, 1, instr(t, '(') - 1) WHEN t = '' THEN 'nvarchar' ELSE t END), "
                "coalesce(" +
                size + ", 0), coalesce(" + size +
                ", 0), NULL, NULL, "
                "CASE WHEN nn THEN 0 ELSE 1 END, NULL, dflt_value, " +
                dataType +
                ", NULL, NULL, cid + 1, CASE WHEN nn THEN 'NO' ELSE 'YES' END, NULL "
                "FROM (SELECT o.name AS tname, c.name AS cname, c.cid, c.\"notnull\" AS nn, "
                "c.dflt_value, upper(trim(c.type)) AS t FROM (" +
                std::string(userObjects) +
                ") o, "
                "pragma_table_info(o.name) c) "
                "WHERE tname LIKE ?2 ESCAPE '\\' AND cname LIKE ?3 ESCAPE '\\' "
                "AND ?1 LIKE ?4 ESCAPE '\\' AND 'dbo' LIKE ?5 ESCAPE '\\' ORDER BY tname, cid";
    // The argument order is not the parameter order: ?2 is the table pattern, ?3 the column, ?4
    // the qualifier and ?5 the owner.
    query.arguments = {database, pattern(args.values[0]), pattern(args.values[3]),
                       pattern(args.values[2]), pattern(args.values[1])};
    return {query, std::nullopt};
}

} // namespace

bool isCatalogueProcedure(const std::string& name) {
    // Case is ignored, so SP_TABLES counts as well.
    return equalsIgnoringCase(name, "sp_tables") || equalsIgnoringCase(name, "sp_columns");
}

CatalogueCall catalogueQuery(const std::string& name, const std::vector<Param>& params,
                             const std::string& database) {
    if (equalsIgnoringCase(name, "sp_tables"))
        return spTables(params, database);
    if (equalsIgnoringCase(name, "sp_columns"))
        return spColumns(params, database);
    // Only names that isCatalogueProcedure rejects reach this line.
    return {std::nullopt, procedureNotFound(name)};
}

} // namespace standin
