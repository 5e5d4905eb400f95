// U+0000 in SQL text: inside a '...' literal a character like any other, anywhere else a syntax
// error. Either way the answer comes; the statement loop never stays where it is.

#include "EngineTestSupport.h"

namespace standin::test {
namespace {

// A one-character string holding U+0000, built with std::string(1, '\0') because a string literal
// would end at the NUL and give an empty string; every batch below joins it with + so the NUL
// stays inside the text.
const std::string nul(1, '\0');
// The exact text every refused batch must carry: the quoted token is the NUL character itself, so
// equality only holds when the engine reports the raw character rather than an empty or escaped
// token.
const std::string nearNul = "Incorrect syntax near '" + nul + "'.";

// One batch and what it must give back; what labels each failure message, so a failing case in the
// loop below can be told apart.
struct NulCase {
    const char* what;
    std::string batch;
    std::optional<std::string> value; // the one value answered; nothing: error 102 near U+0000
};

class NulTextTest : public EngineTest {
protected:
    // Every test starts with table N, which the cases insert into and count afterwards, and
    // procedure Q, which returns its one argument unchanged.
    void SetUp() override {
        createDb("CREATE TABLE N (S NVARCHAR(10));\nGO\n"
                 "CREATE PROCEDURE Q @s NVARCHAR(10) AS SELECT @s AS S");
    }

    // The batch's events; fails the test when no answer came.
    RecordingSink answer(const std::string& batch, const char* what) {
        RecordingSink sink;
        // The batch runs inside endsWithin, and a false result is recorded as a failure; the sink
        // is still returned, so the caller's checks report whatever events did arrive.
        if (!endsWithin(*session_, [&] { session_->runBatch(batch, sink); }))
            ADD_FAILURE() << what << ": no answer";
        return sink;
    }

    // A refused batch gives no result set, a single error 102 naming the NUL, and a last
    // statement-end event flagged as an error; the ASSERT stops the helper before back() could be
    // called on an empty vector.
    static void expectNearNul(const RecordingSink& sink, const char* what) {
        EXPECT_TRUE(sink.results.empty()) << what << ": nothing runs";
        auto error = sink.onlyError();
        EXPECT_EQ(error.number, 102) << what;
        EXPECT_EQ(error.text, nearNul) << what;
        ASSERT_FALSE(sink.statementErrors.empty()) << what;
        EXPECT_TRUE(sink.statementErrors.back()) << what;
    }
};

TEST_F(NulTextTest, BatchesAreAnsweredAsSqlServerDoes) {
    // Without a value, the batch must be refused whole, wherever the NUL sits outside a string
    // literal, even inside a comment or a bracketed name; with a value, exactly that string comes
    // back with the NUL kept, e.g. 'it''s' + NUL + ''' undoubles to it's, NUL and one quote.
    const NulCase cases[] = {
        {"after a statement", "SELECT 1 AS X" + nul, std::nullopt},
        {"before a statement", nul + "SELECT 1 AS X", std::nullopt},
        {"between statements", "INSERT INTO N VALUES ('x') " + nul + " SELECT 2 AS X",
         std::nullopt},
        {"after an EXEC", "EXEC Q 'p'" + nul, std::nullopt},
        {"after SET", "SET NOCOUNT ON" + nul, std::nullopt},
        {"in a comment", "SELECT 1 AS X -- a" + nul + "\n", std::nullopt},
        {"in a quoted name", "SELECT 1 AS [a" + nul + "]", std::nullopt},
        {"in a procedure definition", "CREATE PROCEDURE Z AS SELECT 1 AS X" + nul, std::nullopt},
        {"inside a literal", "SELECT 'a" + nul + "b' AS S", "a" + nul + "b"},
        {"inside a national literal", "SELECT N'" + nul + "' AS S", nul},
        {"inside a literal with doubled quotes", "SELECT 'it''s" + nul + "''' AS S",
         "it's" + nul + "'"},
        {"as an EXEC argument", "EXEC Q N'a" + nul + "'", "a" + nul},
        {"stored and found again",
         "INSERT INTO N VALUES ('k" + nul + "'); SELECT S FROM N WHERE S = 'k" + nul + "'",
         "k" + nul},
    };
    // All cases share one session and database, so rows inserted by earlier cases stay in N; the
    // checks after the loop rely on that.
    for (const auto& c : cases) {
        auto sink = answer(c.batch, c.what);
        if (!c.value) {
            expectNearNul(sink, c.what);
            continue;
        }
        // gtest evaluates the streamed messages[0] only when the assertion fails, that is only
        // when messages is non-empty.
        ASSERT_TRUE(sink.messages.empty()) << c.what << ": " << sink.messages[0].text;
        ASSERT_EQ(sink.results.size(), 1u) << c.what;
        ASSERT_EQ(sink.results[0].rows.size(), 1u) << c.what;
        EXPECT_EQ(sink.results[0].rows[0][0], Value{*c.value}) << c.what;
    }
    // A count of 0 shows the INSERT of the 'between statements' case never ran even though it
    // comes before the NUL; the 'stored and found again' row holds 'k' and a NUL, so it does not
    // add to this count.
    EXPECT_EQ(run("SELECT COUNT(*) FROM N WHERE S = 'x'").results.at(0).rows.at(0).at(0),
              Value{std::int64_t(0)})
        << "a batch refused for its U+0000 runs none of its statements";
    // Z comes only from the refused 'in a procedure definition' case; 2812 on EXEC Z shows that
    // CREATE never took effect.
    EXPECT_EQ(run("EXEC Z").onlyError().number, 2812) << "the refused procedure was not made";
}

// After a literal holding a NUL, the next statement must still start in the right place: SELECT 2
// follows with no ';', and the last SELECT has two NULs in a row and a doubled quote just before a
// NUL.
TEST_F(NulTextTest, StatementsAfterLiteralsWithNulRunInTurn) {
    // the second statement needs no ';': SQLite's stumble on it is found in the original text
    auto sink = answer("SELECT 'a" + nul + "' AS S SELECT 2 AS X; SELECT N'" + nul + nul +
                           "', 'b''" + nul + "' AS T",
                       "three statements");
    ASSERT_TRUE(sink.messages.empty()) << sink.messages[0].text;
    ASSERT_EQ(sink.results.size(), 3u);
    EXPECT_EQ(sink.results[0].rows.at(0).at(0), Value{"a" + nul});
    EXPECT_EQ(sink.results[1].rows.at(0).at(0), Value{std::int64_t(2)});
    // N'' with two NULs must come back two characters long, so consecutive NULs are neither merged
    // nor treated as an end.
    EXPECT_EQ(sink.results[2].rows.at(0).at(0), Value{nul + nul});
    EXPECT_EQ(sink.results[2].rows.at(0).at(1), Value{"b'" + nul});
}

TEST_F(NulTextTest, ProcedureBodyKeepsItsLiteral) {
    // The procedure is made in one batch and called from another, so the NUL must survive being
    // kept as the procedure body and read back.
    ASSERT_TRUE(run("CREATE PROCEDURE R AS SELECT 'r" + nul + "s' AS S").messages.empty());
    auto sink = answer("EXEC R", "EXEC R");
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(sink.results[0].rows.at(0).at(0), Value{"r" + nul + "s"});
}

TEST_F(NulTextTest, DynamicSqlIsAnsweredAsSqlServerDoes) {
    // The statement goes in as the value of one unnamed parameter of a remote call, so the NUL
    // reaches the engine without passing through a quoted literal in batch text.
    auto call = [&](const std::string& statement) {
        RecordingSink sink;
        if (!endsWithin(*session_, [&] {
                session_->runProcedure("sp_executesql", {Param{"", statement}}, sink);
            }))
            ADD_FAILURE() << "sp_executesql: no answer";
        return sink;
    };
    auto refused = call("SELECT 1 AS X" + nul);
    expectNearNul(refused, "after a statement");
    // A refused dynamic statement still ends the call: exactly one procedure-end event, flagged as
    // an error.
    EXPECT_EQ(refused.procedureDones, 1);
    EXPECT_TRUE(refused.procedureError);

    auto answered = call("SELECT N'a" + nul + "' AS S");
    ASSERT_TRUE(answered.messages.empty()) << answered.messages[0].text;
    ASSERT_EQ(answered.results.size(), 1u);
    EXPECT_EQ(answered.results[0].rows.at(0).at(0), Value{"a" + nul});
    // The answered call ends without the error flag.
    EXPECT_FALSE(answered.procedureError);
}

} // namespace
} // namespace standin::test
