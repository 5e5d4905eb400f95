// Stored procedures: definition, EXEC with literal arguments (hostile ones stay literals),
// remote procedure calls, several result sets, and the errors of a bad call.

#include "EngineTestSupport.h"

namespace standin::test {
namespace {

// Shared setup script, batches split by GO: ECHO has two parameters defaulting to NULL; TWO sets
// NOCOUNT, runs an UPDATE, then two SELECTs; NEEDS uses the lowercase, parenthesised form with @x
// required and @y defaulting to 7; OUTER_ONE puts an EXEC between two SELECTs; FAILS errs on its
// second line; FOREVER calls itself.
const char* procedures = R"(CREATE TABLE RULES (NUM INT, RULE NVARCHAR(40), SIDE VARCHAR(10));
INSERT INTO RULES VALUES (1, 'ax', 'both');
GO
CREATE PROCEDURE ECHO @a NVARCHAR(100) = NULL, @b INT = NULL AS
SELECT @a AS A, @b AS B;
GO
CREATE PROCEDURE dbo.TWO AS
BEGIN
  SET NOCOUNT ON;
  UPDATE RULES SET NUM = NUM;
  SELECT NUM FROM RULES;
  SELECT 'second' AS S, 2.5 AS F;
END
GO
create proc NEEDS (@x NVARCHAR(10), @y AS INT = 7) as select @x AS X, @y AS Y
GO
CREATE PROCEDURE OUTER_ONE AS SELECT 1 AS FIRST; EXEC ECHO 'inner'; SELECT 3 AS LAST;
GO
CREATE PROCEDURE FAILS AS SELECT 1 AS OK;
SELECT * FROM NOWHERE;
SELECT 2 AS NEVER;
GO
CREATE PROCEDURE FOREVER AS EXEC FOREVER
)";

// One EXEC batch and the text() expected for ECHO's columns A and B; a NULL argument is expected
// as the text "NULL".
struct ExecCase {
    const char* batch;
    const char* a; // text() of column A of the one row
    const char* b;
};

// gtest calls this to name a parameter in its output, so a failing case shows its batch text.
void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << c.batch;
}

class ExecTest : public EngineTest, public ::testing::WithParamInterface<ExecCase> {};

// Each argument must arrive as one value: quotes are undoubled once, and text that looks like SQL
// (DROP TABLE, comment markers, + (SELECT 1)) is returned as text and never executed.
TEST_P(ExecTest, LiteralArgumentsArriveUnchanged) {
    createDb(procedures);
    auto sink = run(GetParam().batch);
    ASSERT_TRUE(sink.messages.empty()) << sink.messages[0].number << " " << sink.messages[0].text;
    ASSERT_EQ(sink.results.size(), 1u);
    ASSERT_EQ(sink.results[0].rows.size(), 1u);
    EXPECT_EQ(text(sink.results[0].rows[0][0]), GetParam().a);
    EXPECT_EQ(text(sink.results[0].rows[0][1]), GetParam().b);
    // An EXEC from a client batch yields exactly one procedure-end event, without the error flag.
    EXPECT_EQ(sink.procedureDones, 1);
    EXPECT_FALSE(sink.procedureError);
    // Whatever the argument held, the table is still there and unchanged.
    auto rules = run("SELECT COUNT(*) AS N FROM RULES");
    ASSERT_EQ(rules.results.size(), 1u);
    EXPECT_EQ(rules.results[0].rows[0][0], Value{std::int64_t(1)});
}

// Cases cover doubled quotes, the empty string, N'' Unicode, named arguments out of order, NULL
// and signed numbers (+3 comes back as 3), binary 0x4142 shown in hex, schema- and
// bracket-qualified names, an @rc = status target, mixed case with extra spaces, an embedded
// newline, and comment markers both inside a literal and between arguments.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ExecTest,
    ::testing::Values(
        ExecCase{"EXEC ECHO 'plain'", "plain", "NULL"},
        ExecCase{"EXEC ECHO 'it''s'", "it's", "NULL"},
        ExecCase{"EXEC ECHO '''; DROP TABLE RULES; --'", "'; DROP TABLE RULES; --", "NULL"},
        ExecCase{"EXEC ECHO '; DROP TABLE RULES; --'", "; DROP TABLE RULES; --", "NULL"},
        ExecCase{"EXEC ECHO 'a'' + (SELECT 1) + ''b'", "a' + (SELECT 1) + 'b", "NULL"},
        ExecCase{"EXEC ECHO ''", "", "NULL"},
        ExecCase{"EXECUTE ECHO N'Ünï ├ \\lor'", "Ünï ├ \\lor", "NULL"},
        ExecCase{"exec ECHO @b = 5, @a = 'named'", "named", "5"},
        ExecCase{"EXEC ECHO NULL, -12", "NULL", "-12"}, ExecCase{"EXEC ECHO 1.5, +3", "1.5", "3"},
        ExecCase{"EXEC ECHO 0x4142", "0x4142", "NULL"},
        ExecCase{"EXEC dbo.ECHO 'qualified'", "qualified", "NULL"},
        ExecCase{"EXEC [TESSALY].[dbo].[ECHO] 'bracketed'", "bracketed", "NULL"},
        ExecCase{"EXEC @rc = ECHO 'status'", "status", "NULL"},
        ExecCase{"  exec   echo   'case' ; ", "case", "NULL"},
        ExecCase{"EXEC ECHO 'line\nbreak'", "line\nbreak", "NULL"},
        ExecCase{"EXEC ECHO '-- not a comment', /* no comment */ 4", "-- not a comment", "4"}));

// Each SELECT in TWO gives its own result set with its own columns: NUM typed from the table, then
// a second set of two columns.
TEST_F(EngineTest, ProcedureGivesOneResultSetPerSelect) {
    createDb(procedures);
    auto sink = run("EXEC TWO");
    ASSERT_TRUE(sink.messages.empty());
    ASSERT_EQ(sink.results.size(), 2u);
    EXPECT_EQ(sink.results[0].columns[0].name, "NUM");
    EXPECT_EQ(sink.results[0].columns[0].type, SqlType::Int);
    EXPECT_EQ(sink.results[1].columns.size(), 2u);
    EXPECT_EQ(text(sink.results[1].rows[0][0]), "second");
    EXPECT_EQ(sink.procedureDones, 1);
    // SET NOCOUNT ON inside holds for the call: no counts inside, the session unchanged.
    ASSERT_EQ(sink.statementCounts.size(), 3u) << "the UPDATE and both SELECTs ended";
    for (const auto& count : sink.statementCounts)
        EXPECT_FALSE(count.has_value());
    for (bool inside : sink.statementInProcedure)
        EXPECT_TRUE(inside);
    // A later batch in the same session still reports a count of 1, so the NOCOUNT set inside the
    // procedure did not carry over to the session.
    EXPECT_EQ(run("SELECT 1 AS X").statementCounts, std::vector<std::optional<std::int64_t>>{1});
}

// call() makes a remote procedure call: the first binds by position and leaves @y at its default
// 7; the second names both parameters in reverse order, with '@X' matching @x and 'needs' matching
// NEEDS despite the case.
TEST_F(EngineTest, RemoteCallBindsPositionalAndNamedArguments) {
    createDb(procedures);
    auto sink = call("NEEDS", {{"", std::string("pos")}});
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(text(sink.results[0].rows[0][0]), "pos");
    EXPECT_EQ(text(sink.results[0].rows[0][1]), "7") << "the default";
    sink = call("needs", {{"@y", std::int64_t(9)}, {"@X", std::string("named")}});
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(text(sink.results[0].rows[0][0]), "named");
    EXPECT_EQ(text(sink.results[0].rows[0][1]), "9");
    EXPECT_EQ(sink.procedureDones, 1);
}

TEST_F(EngineTest, NestedExecAddsItsResultsToTheCall) {
    createDb(procedures);
    auto sink = run("EXEC OUTER_ONE");
    ASSERT_EQ(sink.results.size(), 3u);
    EXPECT_EQ(text(sink.results[1].rows[0][0]), "inner");
    // The inner EXEC's result set sits between OUTER_ONE's two, and the nested call adds no
    // procedure-end event of its own.
    EXPECT_EQ(sink.procedureDones, 1) << "one call from the client, one end";
}

TEST_F(EngineTest, ErrorInsideAProcedureNamesItAndEndsTheCall) {
    createDb(procedures);
    auto sink = run("EXEC FAILS");
    ASSERT_EQ(sink.results.size(), 1u);
    auto error = sink.onlyError();
    EXPECT_EQ(error.number, 208);
    EXPECT_EQ(error.procedure, "FAILS");
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(sink.procedureDones, 1);
    EXPECT_TRUE(sink.procedureError);
}

TEST_F(EngineTest, EndlessRecursionStopsAtTheNestingLimit) {
    createDb(procedures);
    // FOREVER calls itself without end; the call must stop with a single error 217 and an
    // error-flagged procedure end.
    auto sink = run("EXEC FOREVER");
    EXPECT_EQ(sink.onlyError().number, 217);
    EXPECT_TRUE(sink.procedureError);
}

class BadCallTest : public EngineTest, public ::testing::WithParamInterface<ErrorCase> {};

// A call refused before it starts gives no result, no procedure-end event, and exactly one
// statement-end event, flagged as an error.
TEST_P(BadCallTest, BadCallIsRefusedWithSqlServersError) {
    createDb(procedures);
    auto sink = run(GetParam().batch);
    auto error = sink.onlyError();
    EXPECT_EQ(error.number, GetParam().number);
    EXPECT_EQ(error.text, GetParam().text);
    EXPECT_TRUE(sink.results.empty());
    EXPECT_EQ(sink.procedureDones, 0) << "the procedure never ran";
    ASSERT_EQ(sink.statementErrors.size(), 1u);
    EXPECT_TRUE(sink.statementErrors[0]);
}

// Cases: a missing procedure, whose qualified name is reported without its schema; an unclosed
// literal; a trailing comma and a bare EXEC, both reported near an empty token; too many
// arguments; an unknown name; a required parameter left out; an undeclared variable as argument;
// and a parenthesised expression as argument.
INSTANTIATE_TEST_SUITE_P(
    Calls, BadCallTest,
    ::testing::Values(
        ErrorCase{"EXEC NOPE", 2812, "Could not find stored procedure 'NOPE'."},
        ErrorCase{"EXEC dbo.NOPE 'x'", 2812, "Could not find stored procedure 'NOPE'."},
        ErrorCase{"EXEC ECHO 'unclosed", 105,
                  "Unclosed quotation mark after the character string 'unclosed'."},
        ErrorCase{"EXEC ECHO 'a',", 102, "Incorrect syntax near ''."},
        ErrorCase{"EXEC ECHO 'a', 1, 'c'", 8144,
                  "Procedure or function ECHO has too many arguments specified."},
        ErrorCase{"EXEC ECHO @zz = 1", 8145, "@zz is not a parameter for procedure ECHO."},
        ErrorCase{"EXEC NEEDS", 201,
                  "Procedure or function 'NEEDS' expects parameter '@x', which was not "
                  "supplied."},
        ErrorCase{"EXEC ECHO @v", 137, "Must declare the scalar variable \"@v\"."},
        ErrorCase{"EXEC ECHO 'a', (1)", 102, "Incorrect syntax near '('."},
        ErrorCase{"EXEC", 102, "Incorrect syntax near ''."}));

// Unlike a batch EXEC refused before running, a remote call to a missing procedure still ends with
// one procedure-end event, flagged as an error.
TEST_F(EngineTest, RemoteCallToAMissingProcedureEndsTheCall) {
    createDb(procedures);
    auto sink = call("NOPE", {});
    EXPECT_EQ(sink.onlyError().number, 2812);
    EXPECT_EQ(sink.procedureDones, 1);
    EXPECT_TRUE(sink.procedureError);
}

TEST_F(EngineTest, ProceduresAreDefinedAndDroppedByBatches) {
    // Starts from an empty database: create, call (21 * 2 = 42), redefine with CREATE OR ALTER (1
    // + 1 = 2), drop; then EXEC gives 2812, a second DROP gives 3701, and DROP ... IF EXISTS
    // passes without a message.
    createDb("");
    auto created = run("CREATE PROCEDURE P1 @n INT AS SELECT @n * 2 AS TWICE");
    EXPECT_TRUE(created.messages.empty());
    auto sink = run("EXEC P1 21");
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(text(sink.results[0].rows[0][0]), "42");
    run("CREATE OR ALTER PROCEDURE P1 @n INT AS SELECT @n + 1 AS NEXT");
    EXPECT_EQ(text(run("EXEC P1 1").results.at(0).rows[0][0]), "2");
    EXPECT_TRUE(run("DROP PROCEDURE P1").messages.empty());
    EXPECT_EQ(run("EXEC P1 1").onlyError().number, 2812);
    EXPECT_EQ(run("DROP PROCEDURE P1").onlyError().number, 3701);
    EXPECT_TRUE(run("DROP PROCEDURE IF EXISTS P1").messages.empty());
}

TEST_F(EngineTest, ProcedureTableIsNotAUserTable) {
    createDb(procedures);
    // Column 2 of each sp_tables row is the table name, and rfind(prefix, 0) == 0 tests for a
    // prefix, so no listed name may begin with standin_.
    auto sink = call("sp_tables", {});
    for (const auto& row : sink.results.at(0).rows)
        EXPECT_NE(text(row[2]).rfind("standin_", 0), 0u) << text(row[2]);
}

} // namespace
} // namespace standin::test

namespace standin::test {
namespace {

TEST_F(EngineTest, ExecuteSqlBindsItsParametersByName) {
    // By name: @stmt is the statement, @params declares @P1 and @P2, and the remaining named
    // parameters give their values; RULES's one row (1, 'ax') matches both.
    createDb(procedures);
    // As the wire layer hands over the driver's parameterised statements.
    auto sink =
        call("sp_executesql", {{"@stmt", std::string("SELECT NUM FROM RULES WHERE NUM = @P1 "
                                                     "AND RULE = @P2")},
                               {"@params", std::string("@P1 int,@P2 nvarchar(40)")},
                               {"@P1", std::int64_t(1)},
                               {"@P2", std::string("ax")}});
    ASSERT_TRUE(sink.messages.empty()) << sink.messages[0].text;
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(sink.results[0].rows.size(), 1u);
    EXPECT_EQ(sink.procedureDones, 1);
    // The same from a batch, positional, and a hostile value that stays a value.
    sink = run("EXEC sp_executesql N'SELECT @a AS A', N'@a nvarchar(50)', "
               "N'''; DROP TABLE RULES; --'");
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(text(sink.results[0].rows[0][0]), "'; DROP TABLE RULES; --");
    // A statement that reads an undeclared variable gives 137; a call with no arguments at all
    // gives 201, the error for a required parameter left out (as with NEEDS above).
    EXPECT_EQ(
        call("sp_executesql", {{"@stmt", std::string("SELECT @undeclared")}}).onlyError().number,
        137);
    EXPECT_EQ(call("sp_executesql", {}).onlyError().number, 201);
}

} // namespace
} // namespace standin::test
