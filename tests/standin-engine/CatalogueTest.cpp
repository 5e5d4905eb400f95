// sp_tables and sp_columns, as the ODBC driver calls them for SQLTables and SQLColumns.

#include "EngineTestSupport.h"

#include <set>

namespace standin::test {
namespace {

// Three tables and one view; RUL_X is there so that an underscore pattern gives different answers
// with and without an escape.
const char* schema = "CREATE TABLE RULES (NUM INT NOT NULL, RULE NVARCHAR(40), SIDE VARCHAR(10));\n"
                     "CREATE TABLE UNIFIER (REF1 INT, VAR1 NVARCHAR(20), REF2 INT, TERM TEXT);\n"
                     "CREATE TABLE RUL_X (A INT);\n"
                     "CREATE VIEW RULE_VIEW AS SELECT NUM FROM RULES;";

// Collects the texts of one column, row by row. row.at throws std::out_of_range when index is past
// a row's end, so a wrong index fails the test.
std::vector<std::string> column(const ResultSet& result, std::size_t index) {
    std::vector<std::string> values;
    for (const auto& row : result.rows)
        values.push_back(text(row.at(index)));
    return values;
}

// One sp_tables call: its parameters, and the TABLE_NAME values it must give, in order.
struct TablesCase {
    std::vector<Param> params;
    std::vector<std::string> names; // TABLE_NAME in order
};

class SpTablesTest : public EngineTest, public ::testing::WithParamInterface<TablesCase> {};

TEST_P(SpTablesTest, ListsTheMatchingUserTables) {
    createDb(schema);
    auto sink = call("sp_tables", GetParam().params);
    ASSERT_TRUE(sink.messages.empty()) << sink.messages[0].text;
    ASSERT_EQ(sink.results.size(), 1u);
    std::vector<std::string> names;
    for (const auto& c : sink.results[0].columns)
        names.push_back(c.name);
    // The five column names, in this order. Index 2 below depends on TABLE_NAME being third.
    EXPECT_EQ(names, (std::vector<std::string>{"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME",
                                               "TABLE_TYPE", "REMARKS"}));
    // Every expected list has the tables first, sorted by name, then the view. RULES comes before
    // RUL_X because 'S' sorts before '_'.
    EXPECT_EQ(column(sink.results[0], 2), GetParam().names);
    for (const auto& row : sink.results[0].rows) {
        // Whatever the filter, every row reports database TESSALY and owner dbo.
        EXPECT_EQ(text(row[0]), "TESSALY");
        EXPECT_EQ(text(row[1]), "dbo");
    }
    EXPECT_EQ(sink.procedureDones, 1);
}

// Turns a literal into a std::string, so a Param value holds text and not a character pointer.
std::string s(const char* v) {
    return v;
}

// Name matching ignores case ("rules"). An unescaped underscore matches any one character, so
// RUL_% also finds RULES and RULE_VIEW, while RUL\_% needs a literal underscore. Table types are a
// quoted, comma-separated list. An unknown owner or qualifier gives no rows. A parameter with an
// empty name is taken by position as the table name.
INSTANTIATE_TEST_SUITE_P(
    Patterns, SpTablesTest,
    ::testing::Values(TablesCase{{}, {"RULES", "RUL_X", "UNIFIER", "RULE_VIEW"}},
                      TablesCase{{{"@table_name", s("%")}},
                                 {"RULES", "RUL_X", "UNIFIER", "RULE_VIEW"}},
                      TablesCase{{{"@table_name", s("rules")}}, {"RULES"}},
                      TablesCase{{{"@table_name", s("RUL\\_%")}}, {"RUL_X"}},
                      TablesCase{{{"@table_name", s("RUL_%")}}, {"RULES", "RUL_X", "RULE_VIEW"}},
                      TablesCase{{{"@table_type", s("'TABLE'")}}, {"RULES", "RUL_X", "UNIFIER"}},
                      TablesCase{{{"@table_type", s("'VIEW'")}}, {"RULE_VIEW"}},
                      TablesCase{{{"@table_name", s("%")},
                                  {"@table_owner", s("dbo")},
                                  {"@table_qualifier", s("TESSALY")},
                                  {"@table_type", s("'TABLE','VIEW'")}},
                                 {"RULES", "RUL_X", "UNIFIER", "RULE_VIEW"}},
                      TablesCase{{{"@table_owner", s("someone")}}, {}},
                      TablesCase{{{"@table_qualifier", s("OTHER")}}, {}},
                      TablesCase{{{"", s("UNIFIER")}}, {"UNIFIER"}}));

TEST_F(EngineTest, SpTablesEnumeratesCataloguesOwnersAndTypes) {
    createDb(schema);
    // An empty name and owner with qualifier "%" asks for the catalogues, one row per database.
    auto catalogues =
        call("sp_tables",
             {{"@table_name", s("")}, {"@table_owner", s("")}, {"@table_qualifier", s("%")}});
    EXPECT_EQ(column(catalogues.results.at(0), 0), std::vector<std::string>{"TESSALY"});
    // With type "%" and everything else empty, the answer is the list of table types, one row
    // each.
    auto types = call("sp_tables", {{"@table_name", s("")},
                                    {"@table_owner", s("")},
                                    {"@table_qualifier", s("")},
                                    {"@table_type", s("%")}});
    EXPECT_EQ(column(types.results.at(0), 3), (std::vector<std::string>{"TABLE", "VIEW"}));
}

TEST_F(EngineTest, SpTablesFromABatchAndWithABadArgument) {
    createDb(schema);
    // EXEC in a batch reaches the same procedure as a direct call.
    auto sink = run("EXEC sp_tables @table_name = 'UNIFIER'");
    EXPECT_EQ(column(sink.results.at(0), 2), std::vector<std::string>{"UNIFIER"});
    // An unknown parameter name gives exactly one error, number 8145.
    EXPECT_EQ(run("EXEC sp_tables @nonsense = 1").onlyError().number, 8145);
}

TEST_F(EngineTest, SpColumnsDescribesEachColumn) {
    createDb(schema);
    auto sink = call("sp_columns", {{"@table_name", s("RULES")}, {"@ODBCVer", std::int64_t(3)}});
    ASSERT_TRUE(sink.messages.empty()) << sink.messages[0].text;
    const auto& result = sink.results.at(0);
    EXPECT_EQ(result.columns.at(3).name, "COLUMN_NAME");
    EXPECT_EQ(result.columns.size(), 19u);
    EXPECT_EQ(column(result, 3), (std::vector<std::string>{"NUM", "RULE", "SIDE"}));
    // ODBC SQL type codes: 4 for INT, -9 for NVARCHAR, 12 for VARCHAR.
    EXPECT_EQ(column(result, 4), (std::vector<std::string>{"4", "-9", "12"})) << "ODBC types";
    EXPECT_EQ(column(result, 5), (std::vector<std::string>{"int", "nvarchar", "varchar"}));
    // The 40 comes from RULE's declared NVARCHAR(40).
    EXPECT_EQ(column(result, 7)[1], "40");
    // NUM is declared NOT NULL, hence 0; the other two allow NULL.
    EXPECT_EQ(column(result, 10), (std::vector<std::string>{"0", "1", "1"})) << "NULLABLE";
    // Ordinal positions follow the order of the columns in CREATE TABLE.
    EXPECT_EQ(column(result, 16), (std::vector<std::string>{"1", "2", "3"}));
    auto one = call("sp_columns", {{"@table_name", s("UNIFIER")}, {"@column_name", s("TERM")}});
    EXPECT_EQ(column(one.results.at(0), 3), std::vector<std::string>{"TERM"});
    // With no @table_name at all, the call gives exactly one error, number 201.
    EXPECT_EQ(call("sp_columns", {}).onlyError().number, 201);
}

} // namespace
} // namespace standin::test
