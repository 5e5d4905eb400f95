// The SQL front: leading SET options, row counts under NOCOUNT, several statements per batch,
// and SQL Server's error numbers for what fails.

#include "EngineTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace standin::test {
namespace {

// A holds 1, 2 and 3, which gives the counts the cases below expect.
const char* threeRows = "CREATE TABLE T (A INT, B NVARCHAR(10));\n"
                        "INSERT INTO T VALUES (1, 'one'), (2, 'two'), (3, 'three');";

struct CountCase {
    const char* batch;
    // nullopt stands for a statement that ended with no row count reported.
    std::vector<std::optional<std::int64_t>> counts; // one per statement that ended
    int resultSets;
};

// Lets gtest print a case as its batch text, so a failing parameter shows which batch it was.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.batch;
}

class RowCountTest : public EngineTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RowCountTest, CountsFollowNoCount) {
    createDb(threeRows);
    auto sink = run(GetParam().batch);
    // The text after << is evaluated only when the assertion fails, so messages[0] is read only
    // when a message exists.
    ASSERT_TRUE(sink.messages.empty()) << sink.messages[0].text;
    EXPECT_EQ(sink.statementCounts, GetParam().counts);
    EXPECT_EQ(int(sink.results.size()), GetParam().resultSets);
}

using C = std::vector<std::optional<std::int64_t>>;
// Leading SET options report no count of their own, so "SET NOCOUNT ON" alone gives no entries.
// With NOCOUNT set twice, the last setting wins: OFF, with A > 1, counts 2. The INSERT makes four
// rows, and DELETE WHERE A < 3 then removes 1 and 2, counting 2. CREATE TABLE reports no count
// even with NOCOUNT off.
INSTANTIATE_TEST_SUITE_P(
    Batches, RowCountTest,
    ::testing::Values(
        CountCase{"SELECT * FROM T", C{3}, 1},
        // As the program sends it: SET, then the statement, no semicolon between.
        CountCase{"set nocount on SELECT * FROM T ", C{std::nullopt}, 1},
        CountCase{"SET NOCOUNT ON; SET ANSI_NULLS ON SET TEXTSIZE 2147483647 "
                  "set dateformat mdy SET LANGUAGE 'us_english' UPDATE T SET A = A",
                  C{std::nullopt}, 0},
        CountCase{"Set NoCount   oN\nSET NOCOUNT OFF UPDATE T SET A = A WHERE A > 1", C{2}, 0},
        CountCase{"SET ANSI_NULLS, QUOTED_IDENTIFIER ON SELECT 1 AS X", C{1}, 1},
        CountCase{"SET TRANSACTION ISOLATION LEVEL READ COMMITTED SELECT 1 AS X", C{1}, 1},
        CountCase{"UPDATE T SET A = A WHERE A = 99", C{0}, 0},
        CountCase{"INSERT INTO T VALUES (4, 'four'); DELETE FROM T WHERE A < 3", C{1, 2}, 0},
        CountCase{"CREATE TABLE U (X INT)", C{std::nullopt}, 0},
        CountCase{"SELECT A FROM T; SELECT B FROM T WHERE A = 2; -- a comment\n", C{3, 1}, 2},
        CountCase{"/* leading comment */ SELECT N'Ünï' AS U", C{1}, 1},
        CountCase{"SET NOCOUNT ON", C{}, 0},
        // Statements need no ';' between them, as in T-SQL.
        CountCase{"SELECT A FROM T WHERE A = 1 SELECT B FROM T UPDATE T SET A = A", C{1, 3, 3},
                  2}));

TEST_F(EngineTest, NoCountHoldsForTheSessionNotForOthers) {
    createDb(threeRows);
    // NOCOUNT belongs to the session. The next batch here has no count, while a second connection
    // from open() still counts 3.
    run("SET NOCOUNT ON");
    EXPECT_EQ(run("SELECT * FROM T").statementCounts, C{std::nullopt});
    auto other = open();
    EXPECT_EQ(run(*other, "SELECT * FROM T").statementCounts, C{3}) << "another connection";
    run("SET NOCOUNT OFF");
    EXPECT_EQ(run("SELECT * FROM T").statementCounts, C{3});
}

TEST_F(EngineTest, NationalLiteralsAndMaxLengthsReachSqlite) {
    // The doubled quote in N'it''s ├' stands for one quote, so the stored text is "it's ├".
    // NVARCHAR(MAX) reports a column length of 0.
    createDb("CREATE TABLE W (S NVARCHAR(MAX), B VARBINARY(max));\n"
             "INSERT INTO W VALUES (N'it''s ├', NULL);");
    auto sink = run("SELECT S FROM W WHERE S = N'it''s ├'");
    ASSERT_EQ(sink.results.size(), 1u);
    ASSERT_EQ(sink.results[0].rows.size(), 1u);
    EXPECT_EQ(text(sink.results[0].rows[0][0]), "it's ├");
    EXPECT_EQ(sink.results[0].columns[0].length, 0) << "NVARCHAR(MAX)";
}

class BatchErrorTest : public EngineTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BatchErrorTest, ErrorCarriesSqlServersNumberAndText) {
    createDb(threeRows);
    auto sink = run(GetParam().batch);
    auto error = sink.onlyError();
    EXPECT_EQ(error.number, GetParam().number);
    EXPECT_EQ(error.text, GetParam().text);
    // Every case is a severity 16 error. The last statement reported carries the error flag, and
    // no procedure ended.
    EXPECT_EQ(error.severity, 16);
    ASSERT_FALSE(sink.statementErrors.empty());
    EXPECT_TRUE(sink.statementErrors.back()) << "the failed statement ends with its error flag";
    EXPECT_EQ(sink.procedureDones, 0);
}

// The failing statement's number and text are reported even after earlier statements have run, as
// in the last case. "SET NOCOUNT" without ON or OFF fails near the empty token at the end of the
// batch.
INSTANTIATE_TEST_SUITE_P(
    Errors, BatchErrorTest,
    ::testing::Values(
        ErrorCase{"SELECT * FROM NOPE", 208, "Invalid object name 'NOPE'."},
        ErrorCase{"set nocount on SELECT * FROM UNIFIER ", 208, "Invalid object name 'UNIFIER'."},
        ErrorCase{"SELEC 1", 102, "Incorrect syntax near 'SELEC'."},
        ErrorCase{"SELECT A FROM T WHERE", 102, "Incorrect syntax near the end of the batch."},
        ErrorCase{"SELECT NOPE FROM T", 207, "Invalid column name 'NOPE'."},
        ErrorCase{"SELECT NOPE(1)", 195, "'NOPE' is not a recognized built-in function name."},
        ErrorCase{"CREATE TABLE T (X INT)", 2714,
                  "There is already an object named 'T' in the database."},
        ErrorCase{"SET NOCOUNT", 102, "Incorrect syntax near ''."},
        ErrorCase{"SET NOCOUNT MAYBE", 102, "Incorrect syntax near 'MAYBE'."},
        ErrorCase{"SELECT @x", 137, "Must declare the scalar variable \"@x\"."},
        ErrorCase{"SELECT 1; SELECT * FROM NOPE; SELECT 2", 208, "Invalid object name 'NOPE'."}));

TEST_F(EngineTest, BatchStopsAtItsFirstError) {
    createDb(threeRows);
    // The SELECT gives one result and the INSERT fails with 208. The DELETE never runs, so T keeps
    // its 3 rows.
    auto sink = run("SELECT 1 AS X; INSERT INTO NOPE VALUES (1); DELETE FROM T");
    EXPECT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(sink.onlyError().number, 208);
    EXPECT_EQ(run("SELECT COUNT(*) AS N FROM T").results[0].rows[0][0], Value{std::int64_t(3)})
        << "the statement after the error did not run";
}

TEST_F(EngineTest, ErrorLineIsTheFailingStatementsLine) {
    createDb(threeRows);
    auto sink = run("SELECT 1 AS X\n\nSELECT * FROM NOPE");
    EXPECT_EQ(sink.onlyError().line, 3);
}

TEST_F(EngineTest, ClientCannotAttachOtherFiles) {
    createDb(threeRows);
    auto outside = dir_ / "outside.sqlite";
    // The ATTACH fails with exactly one message, and the file it names is never created.
    auto sink = run("ATTACH DATABASE '" + outside.string() + "' AS other");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(EngineTest, SinkThatStopsEndsTheBatchWithoutFurtherEvents) {
    createDb(threeRows);
    RecordingSink sink;
    // The sink stops after two rows, so the first SELECT reports two of its three rows. Nothing
    // reaches the sink after that: not the later SELECT and not the UPDATE.
    sink.stopAfterRows = 2;
    session_->runBatch("SELECT * FROM T; SELECT 1 AS X; UPDATE T SET A = 0", sink);
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(sink.results[0].rows.size(), 2u);
    EXPECT_EQ(sink.eventsAfterStop, 0);
    // No row has A = 0, so the UPDATE that would set it never ran.
    EXPECT_EQ(run("SELECT COUNT(*) AS N FROM T WHERE A = 0").results[0].rows[0][0],
              Value{std::int64_t(0)})
        << "the statements after the cancel did not run";
    EXPECT_EQ(run("SELECT 5 AS Y").results.size(), 1u) << "the session stays usable";
}

TEST_F(EngineTest, CancelFromAnotherThreadStopsALongStatement) {
    createDb("");
    RecordingSink sink;
    // A batch starts uncancelled, so a cancel that lands before it begins is forgotten: keep
    // cancelling until the (endless) statement has ended.
    std::atomic<bool> ended{false};
    // Cancels every 20 ms until ended is set, so at least one cancel lands while the batch is
    // running.
    std::thread canceller([&] {
        while (!ended) {
            session_->cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    auto started = std::chrono::steady_clock::now();
    // The recursive CTE never ends by itself; only the cancel stops it, within 5 seconds and
    // before any result set.
    session_->runBatch("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N) "
                       "SELECT COUNT(*) FROM N",
                       sink);
    ended = true;
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(sink.results.empty());
    EXPECT_TRUE(sink.messages.empty()) << "a cancelled batch reports nothing more";
    EXPECT_EQ(run("SELECT 5 AS Y").results.size(), 1u) << "the session stays usable";
}

// A cancel that lands while SQLite still reads a statement fails that statement as "interrupted":
// that is the cancel, not an error to report.
TEST_F(EngineTest, CancelWhileAStatementIsReadReportsNothingMore) {
    createDb("");
    // Endless, and long to read: the cancel lands while it is read or while it runs.
    std::string endless = "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE "
                          "I NOT IN (0";
    for (int k = 1; k < 200000; ++k)
        endless += "," + std::to_string(-k);
    endless += ")) SELECT COUNT(*) FROM N";

    // The first statement's end releases the canceller: the batch has begun by then.
    class SignallingSink : public RecordingSink {
    public:
        // Runs as each statement ends; the first call sets firstDone and wakes the canceller.
        void statementDone(std::optional<std::int64_t> count, bool error,
                           bool inProcedure) override {
            RecordingSink::statementDone(count, error, inProcedure);
            std::lock_guard lock(mutex);
            firstDone = true;
            changed.notify_all();
        }
        std::mutex mutex;
        std::condition_variable changed;
        bool firstDone = false;
    } sink;
    std::thread canceller([&] {
        std::unique_lock lock(sink.mutex);
        // With the predicate, the wait returns at once if firstDone was set before the canceller
        // began waiting, so an early notification is not missed.
        sink.changed.wait(lock, [&] { return sink.firstDone; });
        session_->cancel();
    });
    // The first statement runs to its end before the cancel is sent, so the cancel meets the
    // endless statement while it is read or while it runs.
    EXPECT_TRUE(endsWithin(*session_, [&] {
        session_->runBatch("SELECT 1 AS X; " + endless, sink);
    })) << "the cancel was lost";
    canceller.join();
    EXPECT_EQ(sink.results.size(), 1u) << "the first statement's result only";
    // The text after << runs only on failure, so at(0) is reached only when a message exists.
    EXPECT_TRUE(sink.messages.empty())
        << "a cancelled batch reports nothing more: " << sink.messages.at(0).text;
    EXPECT_EQ(run("SELECT 5 AS Y").results.size(), 1u) << "the session stays usable";
}

} // namespace
} // namespace standin::test

namespace standin::test {
namespace {

// Batches glued from T-SQL fragments and stray bytes: each gets an answer or an error, never a
// crash or a hang, and the session keeps working.
TEST_F(EngineTest, GarbageBatchesAreAnsweredOrRefused) {
    // P returns its @a argument, which is 1 by default.
    createDb("CREATE TABLE T (A INT);\nGO\nCREATE PROCEDURE P @a INT = 1 AS SELECT @a AS A");
    // The fragments mix keywords, unclosed quotes and comments, brackets, stray non-UTF-8 bytes
    // and one NUL. The NUL needs its explicit length, because a string_view made from a plain "\0"
    // stops at the NUL and is empty.
    const std::string_view fragments[] = {"EXEC",
                                          "EXECUTE",
                                          "P",
                                          "'",
                                          "N'",
                                          "''",
                                          "@a",
                                          "@",
                                          "=",
                                          ",",
                                          ";",
                                          "SET",
                                          "NOCOUNT",
                                          "ON",
                                          "/*",
                                          "*/",
                                          "--",
                                          "\n",
                                          "0x",
                                          "0x4",
                                          "1.5e",
                                          "-",
                                          "[",
                                          "]",
                                          "\"",
                                          "(",
                                          ")",
                                          "SELECT",
                                          "*",
                                          "FROM",
                                          "T",
                                          "NULL",
                                          "CREATE",
                                          "PROCEDURE",
                                          "PROC",
                                          "AS",
                                          "BEGIN",
                                          "END",
                                          "DROP",
                                          "sp_tables",
                                          "sp_executesql",
                                          "TRANSACTION",
                                          " ",
                                          "\xff",
                                          "\xc3",
                                          "GO",
                                          std::string_view("\0", 1)};
    // A fixed seed gives the same 3000 batches on every run, so a failure can be reproduced.
    std::mt19937 random(20261214);
    for (int round = 0; round < 3000; ++round) {
        std::string batch;
        // Each batch has 0 to 11 pieces, each followed by a space half the time, so fragments also
        // run together, as "EXEC'" would.
        int pieces = int(random() % 12);
        for (int i = 0; i < pieces; ++i) {
            batch += fragments[random() % std::size(fragments)];
            if (random() % 2)
                batch += ' ';
        }
        RecordingSink sink;
        session_->runBatch(batch, sink);
        // Any refusal must come as a message with text; an empty text fails the test and names the
        // batch that caused it.
        for (const auto& m : sink.messages)
            EXPECT_FALSE(m.text.empty()) << batch;
    }
    // EXEC P 5 passes 5 for @a, so after all the garbage the procedure still returns 5.
    EXPECT_EQ(run("EXEC P 5").results.at(0).rows.at(0).at(0), Value{std::int64_t(5)})
        << "the session still works";
}

} // namespace
} // namespace standin::test
