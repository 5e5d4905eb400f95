// The sample database TESSALY answers the proof tree form's statements: derivations of five
// columns whose rows form a tree, prepared sequences that change RULES and UNIFIER.

#include "EngineTestSupport.h"

#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace standin::test {
namespace {

class SampleTest : public EngineTest {
protected:
    // createDb runs in the constructor, so every test, including the parameterised ones derived
    // from this class, starts from a fresh sample database.
    SampleTest() { createDb(sampleSql()); }

    // The one result set of a procedure call, checked to be a well-formed derivation.
    ResultSet derivation(const std::string& statement) {
        // A derivation must have five columns; column 1 is a node id, unique in the set and never
        // 0; column 3 is a parent id, either 0 for the root or one of the set's ids. All ids are
        // gathered first, so a parent may come later in the rows than its child.
        auto sink = run(statement);
        EXPECT_TRUE(sink.messages.empty()) << statement << ": " << sink.messages[0].text;
        EXPECT_EQ(sink.results.size(), 1u) << statement;
        // EXPECT_EQ does not stop the method, so this return keeps results[0] from being read when
        // the count was wrong.
        if (sink.results.size() != 1u)
            return {};
        const auto& result = sink.results[0];
        EXPECT_EQ(result.columns.size(), 5u);
        std::set<std::string> nodes;
        for (const auto& row : result.rows)
            EXPECT_TRUE(nodes.insert(text(row[1])).second) << "node ids are unique";
        for (const auto& row : result.rows) {
            auto parent = text(row[3]);
            EXPECT_TRUE(parent == "0" || nodes.count(parent)) << "parent " << parent;
            EXPECT_NE(text(row[1]), "0");
        }
        return result;
    }

    std::vector<std::string> column(const ResultSet& result, std::size_t i) {
        std::vector<std::string> values;
        for (const auto& row : result.rows)
            values.push_back(text(row[i]));
        return values;
    }

    ResultSet table(const std::string& name) {
        // NOCOUNT is set in the same batch, so the SELECT's end carries no count, which the next
        // check confirms.
        auto sink = run("set nocount on SELECT * FROM " + name + " ");
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(sink.statementCounts.back(), std::nullopt);
        // An empty ResultSet on failure, so callers reading its columns or rows meet empty vectors
        // instead of indexing past the end.
        return sink.results.empty() ? ResultSet{} : sink.results[0];
    }

    // Builds the EXEC that starts a check, doubling every single quote so the whole formula
    // arrives as one literal; e.g. it's becomes 'it''s'.
    static std::string call(const std::string& formula) {
        std::string literal;
        for (char c : formula)
            literal += c == '\'' ? std::string("''") : std::string(1, c);
        return "EXEC CHECK_RULES1_MAIN '" + literal + "'";
    }
};

TEST_F(SampleTest, TablesHaveTheColumnsTheFormReads) {
    std::vector<std::string> names;
    for (const auto& c : table("RULES").columns)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"NUM", "RULE", "SIDE"}));
    EXPECT_FALSE(table("RULES").rows.empty());
    names.clear();
    for (const auto& c : table("UNIFIER").columns)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"REF1", "VAR1", "REF2", "TERM"}));
}

TEST_F(SampleTest, DisjunctionDerivationComesWithChildrenBeforeParents) {
    // Column 1 is the node id, 3 the parent, 4 the symbol. The tree traced: 10 is the root \seq
    // (parent 0); 101 \lor hangs under 10; 102 p and 103 \neg under 101; 104 p under 103. Row 0 is
    // 103, listed before its parent 101.
    auto result = derivation(call("p \\lor \\neg p"));
    EXPECT_EQ(column(result, 1), (std::vector<std::string>{"103", "10", "104", "101", "102"}));
    EXPECT_EQ(column(result, 3), (std::vector<std::string>{"101", "0", "103", "10", "101"}));
    EXPECT_EQ(column(result, 4), (std::vector<std::string>{"\\neg", "\\seq", "p", "\\lor", "p"}));
    EXPECT_TRUE(table("UNIFIER").rows.empty()) << "a new check empties the unifier";
}

struct SequenceCase {
    const char* formula;
    // One expected count per statement of the sequence, six in each vector, indexed in step with
    // statements below.
    std::vector<std::size_t> nodes; // after CHECK, APPLY, APPLY, APPLY, APPLY, CHECK_AX
    std::vector<std::size_t> rules; // RULES rows after each of them
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.formula;
}

class SequenceTest : public SampleTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, ApplyAndAxiomStepThroughThePreparedDerivation) {
    const auto& c = GetParam();
    std::vector<std::string> statements = {call(c.formula),        "EXEC APPLY_RULE_ONE ",
                                           "EXEC APPLY_RULE_ONE ", "EXEC APPLY_RULE_ONE ",
                                           "EXEC APPLY_RULE_ONE ", "EXEC CHECK_AX "};
    // previous holds the node ids of the step before; std::includes needs both ranges sorted,
    // which std::set provides.
    std::set<std::string> previous;
    ResultSet last;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        last = derivation(statements[i]);
        auto ids = column(last, 1);
        std::set<std::string> nodes(ids.begin(), ids.end());
        // Traced for p \lor \neg p: nodes 5, 9, 12, 12, 12, 12 and RULES rows 0, 1, 2, 2, 2, 3.
        // The check leaves RULES empty, the first two APPLY steps each add a row and nodes, the
        // last two change neither, and CHECK_AX adds a row without adding nodes.
        EXPECT_EQ(nodes.size(), c.nodes[i]) << statements[i] << " (step " << i << ")";
        EXPECT_TRUE(std::includes(nodes.begin(), nodes.end(), previous.begin(), previous.end()))
            << "a step keeps the nodes it had";
        previous = nodes;
        EXPECT_EQ(table("RULES").rows.size(), c.rules[i]) << statements[i] << " (step " << i << ")";
    }
    // Every unifier row names a node of the derivation just shown; some give their own term.
    auto unifier = table("UNIFIER");
    ASSERT_FALSE(unifier.rows.empty());
    bool ownTerm = false;
    for (const auto& row : unifier.rows) {
        EXPECT_TRUE(previous.count(text(row[2]))) << "REF2 " << text(row[2]);
        // rfind("[", 0) == 0 tests whether TERM starts with '['.
        ownTerm |= text(row[3]).rfind("[", 0) == 0;
    }
    EXPECT_TRUE(ownTerm) << "some TERM begins with [";
}

INSTANTIATE_TEST_SUITE_P(
    Prepared, SequenceTest,
    ::testing::Values(
        SequenceCase{"p", {2, 2, 2, 2, 2, 2}, {0, 0, 0, 0, 0, 1}},
        SequenceCase{"p \\lor \\neg p", {5, 9, 12, 12, 12, 12}, {0, 1, 2, 2, 2, 3}},
        SequenceCase{"\\neg (p \\land \\neg p)", {6, 11, 15, 18, 18, 18}, {0, 1, 2, 3, 3, 4}}));

class OtherFormulaTest : public SampleTest, public ::testing::WithParamInterface<std::string> {};

// Any formula other than the prepared ones gives a two-node derivation: root 1, \seq with parent
// 0, and node 2 holding the formula text exactly; APPLY_RULE_ONE and CHECK_AX leave it unchanged
// and add nothing to UNIFIER.
TEST_P(OtherFormulaTest, AnyOtherFormulaGivesOneSequentHoldingItAsItStands) {
    const std::string& formula = GetParam();
    for (const std::string& statement :
         {call(formula), std::string("EXEC APPLY_RULE_ONE "), std::string("EXEC CHECK_AX ")}) {
        auto result = derivation(statement);
        ASSERT_EQ(result.rows.size(), 2u) << statement;
        EXPECT_EQ(column(result, 1), (std::vector<std::string>{"2", "1"}));
        EXPECT_EQ(column(result, 3), (std::vector<std::string>{"1", "0"}));
        EXPECT_EQ(column(result, 4), (std::vector<std::string>{formula, "\\seq"}));
    }
    EXPECT_TRUE(table("UNIFIER").rows.empty());
    // RULES still answering shows the formulas with SQL in them stayed text.
    EXPECT_TRUE(run("SELECT COUNT(*) FROM RULES").messages.empty()) << "RULES is still there";
}

// Includes the empty formula, quote-heavy and SQL-like text, an N'' prefix taken as plain
// characters, non-ASCII symbols, and \seq itself.
INSTANTIATE_TEST_SUITE_P(Formulas, OtherFormulaTest,
                         ::testing::Values("q \\land r", "", "'; DROP TABLE RULES; --", "it's",
                                           "a''b'", "x'); DELETE FROM RULES; --", "N'x'",
                                           "Ünïcode ├ ¬ ˅", "\\seq"));

} // namespace
} // namespace standin::test

namespace standin::test {
namespace {

TEST_F(SampleTest, ManySessionsAtOnceNeitherFailNorBlock) {
    // Six threads each open their own session on the one shared database and alternate 20 times
    // between a check and an APPLY step, each followed by a read of RULES; failures is atomic
    // because the threads add to it at the same time.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            auto session = open();
            for (int i = 0; i < 20; ++i) {
                RecordingSink sink;
                session->runBatch(i % 2 ? "EXEC APPLY_RULE_ONE " : "EXEC CHECK_RULES1_MAIN 'p'",
                                  sink);
                RecordingSink read;
                session->runBatch("set nocount on SELECT * FROM RULES ", read);
                // A failure is any message in either batch, or a call that did not give exactly
                // one result set.
                if (!sink.messages.empty() || !read.messages.empty() || sink.results.size() != 1)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace standin::test
