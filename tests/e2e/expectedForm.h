#pragma once
// What a proof tree form must show for the rows the database answers, worked out here on its
// own from the rows: the derivation tree (rows placed pass after pass under their parents,
// labelled by node kind) and the rules and unifier tables, in the report's JSON shape.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace e2e {

// Result rows as column texts, trailing blanks removed, NULL as the empty text.
using rows = std::vector<std::vector<QString>>;

class expectedTree {
public:
    explicit expectedTree(const rows& derivation);

    // Every item in display order: {"depth", "text", "expanded", "bold"}; each item with
    // children is expanded, as the build leaves it.
    QJsonArray items() const;
    // The one-line text of a node's subtree: label(child,child...). Throws for an unknown id.
    QString oneLine(const QString& idText) const;

private:
    struct node {
        QString label;
        bool bold = false;
        std::vector<std::uint32_t> children;
    };
    void addItems(QJsonArray& items, std::uint32_t id, int depth) const;
    QString oneLine(std::uint32_t id) const;

    std::map<std::uint32_t, node> nodes_;
    std::vector<std::uint32_t> top_;
};

// {"columns", "rows"} of the rules table: RULES rows of three texts.
QJsonObject rulesTable(const rows& rules);
// {"columns", "rows"} of the unifier table: UNIFIER rows of four texts, TERM from the tree.
QJsonObject unifierTable(const rows& unifier, const expectedTree& tree);

} // namespace e2e
