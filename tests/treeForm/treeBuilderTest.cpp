// The tree builder: row orders and bad rows as a table of cases, and the fast build
// against plain repeated passes on generated derivations.

#include "treeForm/treeBuilder.h"
#include "derivationRows.h"
#include "fakeTree.h"
#include "referenceBuild.h"

#include <gtest/gtest.h>
#include <set>

using treeFormCore::labelStore;
using treeFormCore::nodeLabel;
using treeFormCore::rowStore;
using treeFormCore::treeBuilder;
using treeFormTest::fakeTree;

namespace {

// A 5-column row; the second and fourth columns are the node id and parent id texts, and the fifth
// is the kind.
QStringList row(const char* c1, const char* id, const char* c3, const char* parent,
                const char* kind) {
    return {QString::fromUtf8(c1), QString::fromUtf8(id), QString::fromUtf8(c3),
            QString::fromUtf8(parent), QString::fromUtf8(kind)};
}

struct buildCase {
    const char* name;
    rowStore rows;
    // In the expected dumps an item reads as its id, its quoted text and a star when bold, then
    // its children in parentheses, and each item ends with ';'.
    const char* tree; // fakeTree::dump()
    // Rows still in the store after the build, in store order.
    rowStore left;
};

void PrintTo(const buildCase& c, std::ostream* os) {
    *os << c.name;
}

class buildCases : public testing::TestWithParam<buildCase> {};

TEST_P(buildCases, itemsOrderLabelsAndRowsLeft) {
    const buildCase& c = GetParam();
    fakeTree tree;
    rowStore rows = c.rows;
    labelStore labels;
    int ppp = 0;
    // The builder is a temporary; only tree, rows, labels and ppp hold the result.
    treeBuilder(tree, rows, labels, ppp).rtr(1);
    EXPECT_EQ(tree.dump().toStdString(), c.tree);
    EXPECT_EQ(rows, c.left);
    // Every case expects ppp back at 0, including those that leave rows.
    EXPECT_EQ(ppp, 0);
}

const QStringList seven{"x", "7", "", "0", "\\seq"};

// In "childBeforeParentStandsLast" row 2 waits for its parent and so is inserted after row 3. In
// "sequentLabelsDropZeros" id "105" gives "├ 15". In "sameNodeEarlierDeferredCopyGoes" row a waits
// for 9; placing row b erases a, the first row equal to b in columns 1 to 4, and b, which then
// fails as a duplicate, stays. Parent "0" puts an item at the top level even when an item 0
// exists. In "rowsThatNeverPlace" rows 10 and 11 each wait for the other, and ids or parents past
// 4294967295 never parse.
INSTANTIATE_TEST_SUITE_P(
    cases, buildCases,
    testing::Values(buildCase{"empty", {}, "", {}},
                    buildCase{"parentsFirst",
                              {row("a", "1", "", "0", "\\seq"), row("b", "2", "", "1", "\\neg"),
                               row("c", "3", "", "1", "\\lor"), row("d", "4", "", "2", "\\land")},
                              "1\"├ 1\"*(2\"¬\"*(4\"˄\"*;);3\"˅\"*;);",
                              {}},
                    buildCase{"childBeforeParentStandsLast",
                              {row("A", "2", "", "1", "A"), row("P", "1", "", "0", "P"),
                               row("B", "3", "", "1", "B")},
                              "1\"P\"(3\"B\";2\"A\";);",
                              {}},
                    buildCase{"deepestFirstChain",
                              {row("", "4", "", "3", "d"), row("", "3", "", "2", "c"),
                               row("", "2", "", "1", "b"), row("", "1", "", "0", "a")},
                              "1\"a\"(2\"b\"(3\"c\"(4\"d\";);););",
                              {}},
                    buildCase{"sequentLabelsDropZeros",
                              {row("", "105", "", "0", "\\seq"), row("", "10", "", "0", "\\seq"),
                               row("", "7", "", "0", "\\seq")},
                              "105\"├ 15\"*;10\"├ 1\"*;7\"├ 7\"*;",
                              {}},
                    buildCase{"nearKeywordsAreLabels",
                              {row("", "1", "", "0", "\\Neg"), row("", "2", "", "0", "neg"),
                               row("", "3", "", "0", " \\neg"), row("", "4", "", "0", "\\neg\t")},
                              "1\"\\Neg\";2\"neg\";3\" \\neg\";4\"\\neg\t\";",
                              {}},
                    buildCase{"duplicateIdFirstPlacedWins",
                              {row("", "5", "", "0", "\\neg"), row("", "5", "x", "0", "\\lor")},
                              "5\"¬\"*;",
                              {row("", "5", "x", "0", "\\lor")}},
                    buildCase{"sameNodeOtherFirstColumnLaterRowStays",
                              {row("a", "5", "", "0", "k"), row("b", "5", "", "0", "k")},
                              "5\"k\";",
                              {row("b", "5", "", "0", "k")}},
                    buildCase{"sameNodeEarlierDeferredCopyGoes",
                              {row("a", "5", "", "9", "k"), row("p", "9", "", "0", "P"),
                               row("b", "5", "", "9", "k")},
                              "9\"P\"(5\"k\";);",
                              {row("b", "5", "", "9", "k")}},
                    buildCase{"nodeIdZeroHasNoChildren",
                              {row("", "0", "", "0", "z"), row("", "3", "", "0", "t")},
                              "0\"z\";3\"t\";",
                              {}},
                    buildCase{
                        "rowsThatNeverPlace",
                        {QStringList{"", "1", "", "0"}, QStringList{"", "2", "", "0", "k", "six"},
                         row("", "3a", "", "0", "k"), row("", "-4", "", "0", "k"),
                         row("", "4294967296", "", "0", "k"), row("", "8", "", "4294967296", "k"),
                         row("", "9", "", "77", "k"), row("", "10", "", "11", "k"),
                         row("", "11", "", "10", "k"), row("", "", "", "0", "k"),
                         row("", "4294967295", "", "0", "max")},
                        "4294967295\"max\";",
                        {QStringList{"", "1", "", "0"}, QStringList{"", "2", "", "0", "k", "six"},
                         row("", "3a", "", "0", "k"), row("", "-4", "", "0", "k"),
                         row("", "4294967296", "", "0", "k"), row("", "8", "", "4294967296", "k"),
                         row("", "9", "", "77", "k"), row("", "10", "", "11", "k"),
                         row("", "11", "", "10", "k"), row("", "", "", "0", "k")}},
                    buildCase{"leadingZerosConvert",
                              {row("", "007", "", "0", "\\seq"), row("", "8", "", "0007", "k")},
                              "7\"├ 7\"*(8\"k\";);",
                              {}}),
    [](const testing::TestParamInfo<buildCase>& info) { return std::string(info.param.name); });

// Only mode 1 attempts a row; any other mode defers every row without recording a label, and rtr
// still leaves ppp at 0.
TEST(treeBuilder, otherModesPlaceNothingAndRecordNoLabel) {
    for (int mode : {0, 2, -1}) {
        fakeTree tree;
        rowStore rows{row("", "1", "", "0", "\\neg")};
        labelStore labels;
        // Starts at 1 so the check below sees rtr clear it.
        int ppp = 1;
        treeBuilder(tree, rows, labels, ppp).rtr(mode);
        EXPECT_EQ(tree.size(), 0u) << mode;
        EXPECT_EQ(rows.size(), 1) << mode;
        EXPECT_EQ(labels.idTextCount(), 0) << mode;
        EXPECT_EQ(ppp, 0) << mode;
    }
}

TEST(treeBuilder, pRetrPlacesOrDefersOneRow) {
    fakeTree tree;
    rowStore rows{row("a", "5", "", "0", "k"), row("b", "5", "", "0", "k"),
                  row("c", "6", "", "5", "k")};
    labelStore labels;
    int ppp = 0;
    treeBuilder builder(tree, rows, labels, ppp);
    // Parent 5 is not in the tree yet, so the row is deferred and no row leaves the store.
    builder.pRetr(1, rows[2]); // parent 5 not there yet
    EXPECT_EQ(ppp, 1);
    EXPECT_EQ(rows.size(), 3);
    ppp = 0;
    // A copy, so the argument does not refer into the store that pRetr erases from; row "a"
    // matches it in columns 1 to 4 and comes first.
    builder.pRetr(1, QStringList(rows[1])); // removes the earlier copy, row "a"
    EXPECT_EQ(ppp, 0);
    EXPECT_EQ(rows, (rowStore{row("b", "5", "", "0", "k"), row("c", "6", "", "5", "k")}));
    // Mode 0 defers at once: ppp is set and the tree keeps only item 5.
    builder.pRetr(0, QStringList(rows[1]));
    EXPECT_EQ(ppp, 1);
    EXPECT_EQ(tree.dump(), QStringLiteral("5\"k\";"));
}

// One labelStore across two builds into fresh trees: the second build's "\lor" label for "5" does
// not replace the first.
TEST(treeBuilder, earliestLabelSurvivesLaterBuilds) {
    labelStore labels;
    int ppp = 0;
    for (const char* kind : {"\\neg", "\\lor"}) {
        fakeTree tree;
        rowStore rows{row("", "5", "", "0", kind)};
        treeBuilder(tree, rows, labels, ppp).rtr(1);
    }
    EXPECT_EQ(labels.earliest("5"), QStringLiteral("¬"));
    // Lookups go by text, so "05" finds nothing even though it reads as 5.
    EXPECT_EQ(labels.earliest("05"), std::nullopt);
}

// Id texts are told apart exactly as written: texts that read as the same number but are
// written otherwise each keep their own first label.
TEST(labelStore, idTextsMatchExactly) {
    // Sixteen distinct texts; several read as the same number, and some as no number at all.
    const QStringList texts{
        "5",          "05",         "+5",          " 5",          "5 ",     "0",  "00",  "",
        "4294967295", "4294967296", "04294967295", "12345678901", "\uFF15", "-0", "1e3", "1000"};
    labelStore labels;
    for (const QString& t : texts)
        labels.add(t, "first " + t);
    for (const QString& t : texts)
        labels.add(t, "second " + t);
    // The second round adds no entries: each text keeps one entry, with its first label.
    EXPECT_EQ(labels.idTextCount(), texts.size());
    for (const QString& t : texts)
        EXPECT_EQ(labels.earliest(t), "first " + t) << t.toStdString();
    // Texts never added find nothing, even "005" and "0000", which read as numbers that were
    // added.
    for (const char* never : {"6", "005", "4294967294", "0000"})
        EXPECT_EQ(labels.earliest(never), std::nullopt) << never;
}

// The label kept for an id text is that of its first 5-column row in store order, whether or
// not that row was ever placed; the item itself shows the label of the row that made it.
TEST(treeBuilder, earliestLabelComesFromTheFirstAttempt) {
    struct labelCase {
        const char* name;
        rowStore rows;
        const char* tree;
        std::vector<std::pair<QString, std::optional<QString>>> earliest;
    };
    // In the first case row 5 waits for 9 but records "¬" first; the third row places 5 at the top
    // level with "˅", so the item and the stored label differ. A bad parent such as "x" fails only
    // after the label is recorded. A 4-column row records nothing, so the 5-column row after it
    // supplies the label. The id text "007" is recorded as written, not as "7".
    const labelCase cases[] = {
        {"deferredRowBeforeThePlacedOne",
         {row("", "5", "", "9", "\\neg"), row("", "9", "", "0", "P"),
          row("", "5", "", "0", "\\lor")},
         "9\"P\";5\"˅\"*;",
         {{"5", "¬"}, {"9", "P"}}},
        {"rowWithABadParentStillRecords",
         {row("", "6", "", "x", "a"), row("", "6", "", "0", "b")},
         "6\"b\";",
         {{"6", "a"}}},
        {"fourColumnsRecordNothing",
         {QStringList{"", "7", "", "0"}, row("", "7", "", "0", "c")},
         "7\"c\";",
         {{"7", "c"}}},
        {"idTextAsStored",
         {row("", "007", "", "0", "\\seq")},
         "7\"├ 7\"*;",
         {{"007", "├ 7"}, {"7", std::nullopt}}},
    };
    for (const labelCase& c : cases) {
        fakeTree tree;
        rowStore rows = c.rows;
        labelStore labels;
        int ppp = 0;
        treeBuilder(tree, rows, labels, ppp).rtr(1);
        EXPECT_EQ(tree.dump().toStdString(), c.tree) << c.name;
        for (const auto& [idText, label] : c.earliest)
            EXPECT_EQ(labels.earliest(idText), label) << c.name << " " << idText.toStdString();
    }
}

// Fast build and plain passes give the same items, order, labels, flags, rows left and lookups.
class equivalence
    : public testing::TestWithParam<std::tuple<treeFormTest::shape, treeFormTest::rowOrder, bool>> {
};

// Three seeds per parameter combination, each compared item for item, row for row and label for
// label.
TEST_P(equivalence, sameAsPlainPasses) {
    const auto [form, order, bad] = GetParam();
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        const rowStore input = treeFormTest::derivationRows({form, order, bad, 250, seed});
        fakeTree expectedTree;
        // The reference builds into its own tree from the same input; the builder below works on a
        // separate copy of the rows.
        treeFormTest::referenceBuild reference(expectedTree, input);
        reference.rtr(1);

        fakeTree tree;
        rowStore rows = input;
        labelStore labels;
        int ppp = 0;
        treeBuilder(tree, rows, labels, ppp).rtr(1);

        // ASSERT stops the test at the first seed whose tree or leftover rows differ.
        ASSERT_EQ(tree.dump(), expectedTree.dump()) << "seed " << seed;
        ASSERT_EQ(rows, reference.rowsLeft()) << "seed " << seed;
        EXPECT_EQ(ppp, reference.ppp);
        // Every id text in the input, plus one that no row has, so a missed lookup is compared
        // too; rows shorter than two columns have no id text.
        std::set<QString> idTexts{QStringLiteral("not an id")};
        for (const QStringList& r : input)
            if (r.size() > 1)
                idTexts.insert(r[1]);
        for (const QString& id : idTexts)
            ASSERT_EQ(labels.earliest(id), reference.earliestLabel(id)) << id.toStdString();
        // One entry per id text, however many passes deferred its row.
        std::set<QString> recorded;
        // The reference's itemname repeats a text for each pass that retried its row; the set
        // keeps one per text.
        for (const auto& entry : reference.itemname)
            recorded.insert(entry.first);
        EXPECT_EQ(labels.idTextCount(), static_cast<qsizetype>(recorded.size()));
    }
}

// 3 shapes by 4 orders by bad rows on or off gives 24 cases, each run with three seeds.
INSTANTIATE_TEST_SUITE_P(
    generated, equivalence,
    testing::Combine(testing::Values(treeFormTest::shape::chain, treeFormTest::shape::bushy,
                                     treeFormTest::shape::wide),
                     testing::Values(treeFormTest::rowOrder::parentsFirst,
                                     treeFormTest::rowOrder::random,
                                     treeFormTest::rowOrder::deepestFirst,
                                     treeFormTest::rowOrder::childrenFirst),
                     testing::Bool()),
    [](const auto& info) {
        // The shape's name, then the order's name, then "WithBadRows" when bad rows are on.
        return (treeFormTest::name(std::get<0>(info.param)) +
                treeFormTest::name(std::get<1>(info.param)) +
                (std::get<2>(info.param) ? QStringLiteral("WithBadRows") : QString()))
            .toStdString();
    });

// A second build on the rows a first one left (a tree emptied in between) is also the same.
TEST(treeBuilder, rebuildOfLeftoverRowsMatchesPlainPasses) {
    // Bad rows are on, so the first build leaves rows behind.
    const rowStore input = treeFormTest::derivationRows(
        {treeFormTest::shape::bushy, treeFormTest::rowOrder::random, true, 200, 9});
    fakeTree first, expectedFirst;
    rowStore rows = input;
    labelStore labels;
    int ppp = 0;
    treeBuilder(first, rows, labels, ppp).rtr(1);
    treeFormTest::referenceBuild reference(expectedFirst, input);
    reference.rtr(1);
    ASSERT_EQ(rows, reference.rowsLeft());
    // Makes sure the second build has rows to work on.
    ASSERT_FALSE(rows.isEmpty());

    fakeTree second, expectedSecond;
    // The reference copies rows when it is constructed, so it must be made before the builder
    // below changes rows in place.
    treeFormTest::referenceBuild again(expectedSecond, rows);
    again.rtr(1);
    // labels and ppp carry over from the first build; only the trees are new.
    treeBuilder(second, rows, labels, ppp).rtr(1);
    EXPECT_EQ(second.dump(), expectedSecond.dump());
    EXPECT_EQ(rows, again.rowsLeft());
}

} // namespace
