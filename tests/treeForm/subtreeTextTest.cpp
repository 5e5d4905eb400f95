// The one-line text of a subtree, on tree records as the tree view hands them out.

#include "treeForm/itemLabels.h"

#include <gtest/gtest.h>

using treeFormCore::itemLabels;
using tree = platform::treeViewControl::tree;

namespace {

// A tree record with only text and children set, every other field left at its default.
tree node(const char* text, std::vector<tree> children = {}) {
    tree t;
    t.text = QString::fromUtf8(text);
    t.children = std::move(children);
    return t;
}

struct foldCase {
    const char* name;
    tree subtree;
    // Passed as treeStrNew's second argument; text is the expected result.
    const char* given;
    const char* text;
};
// Lets gtest print a failing case by its name.
void PrintTo(const foldCase& c, std::ostream* os) {
    *os << c.name;
}

class foldCases : public testing::TestWithParam<foldCase> {};

TEST_P(foldCases, oneLineText) {
    const foldCase& c = GetParam();
    const QString given = QString::fromUtf8(c.given);
    EXPECT_EQ(itemLabels::treeStrNew(c.subtree, given).toStdString(), c.text);
    // The same as joining the children's texts and wrapping them, when nothing is given.
    if (given.isEmpty()) {
        // Only checked with nothing given, since a given text starting with '[' replaces the whole
        // result.
        EXPECT_EQ(
            itemLabels::treeStrNew(c.subtree, given),
            itemLabels::initTreeStr(c.subtree.text,
                                    itemLabels::treeListStringList(c.subtree.children).join(u',')));
    }
}

// A given text counts only when its first character is '[', as "bracketNotFirst" and
// "otherGivenIgnored" show. A lone empty child, or a chain of them, folds away unless text ends
// the chain, while two empty siblings still give "A(,)".
INSTANTIATE_TEST_SUITE_P(
    cases, foldCases,
    testing::Values(
        foldCase{"leaf", node("A"), "", "A"},
        foldCase{"nested", node("A", {node("B", {node("D")}), node("C")}), "", "A(B(D),C)"},
        foldCase{"collapsedChildShowsItsFoldAgain",
                 node("A", {node("B(D)", {node("D")}), node("C")}), "", "A(B(D)(D),C)"},
        foldCase{"loneEmptyChildFoldsAway", node("A", {node("")}), "", "A"},
        foldCase{"loneEmptyChainFoldsAway", node("A", {node("", {node("", {node("")})})}), "", "A"},
        foldCase{"emptyChainEndingInText", node("A", {node("", {node("", {node("x")})})}), "",
                 "A(((x)))"},
        foldCase{"twoEmptyChildren", node("A", {node(""), node("")}), "", "A(,)"},
        foldCase{"noEscaping", node("f(a,b)", {node("),(")}), "", "f(a,b)(),()"},
        foldCase{"bracketGivenWins", node("A", {node("B")}), "[x,y]", "[x,y]"},
        foldCase{"lonelyBracket", node("A"), "[", "["},
        foldCase{"otherGivenIgnored", node("A", {node("B")}), "t", "A(B)"},
        foldCase{"bracketNotFirst", node("A", {node("B")}), " [x]", "A(B)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(subtreeText, deepChainNeedsNoDeepStack) {
    constexpr int depth = 200000;
    tree root = node("n");
    tree* p = &root;
    // p points into the last child's vector, and each step pushes into that child's own children,
    // a different vector, so p is never invalidated.
    for (int i = 1; i < depth; ++i) {
        p->children.push_back(node("n"));
        p = &p->children.back();
    }
    const QString text = itemLabels::treeStrNew(root, QString());
    // For a depth of 3 this is "n(n(n))".
    EXPECT_EQ(text, QString("n(").repeated(depth - 1) + "n" + QString(")").repeated(depth - 1));
}

} // namespace
