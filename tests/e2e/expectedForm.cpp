/*
 * Builds the content a proof tree form should show, from rows the database returned, in the same
 * JSON shapes observe produces, so a test can compare the two directly. expectedTree links
 * derivation rows into a tree by id and parent id, and renders it either as tree view items or as
 * one-line terms. unifierTable uses those one-line terms to fill its TERM column. Rows of the
 * wrong size, with malformed ids or with parents that never appear are left out.
 */
#include "expectedForm.h"

#include <optional>
#include <stdexcept>

namespace e2e {
namespace {

// Accepts one to ten decimal digits whose value fits in 32 bits, so "", "+1" and " 1" are
// rejected, and so is the ten-digit "4294967296" by the range check.
std::optional<std::uint32_t> unsignedId(const QString& text) {
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qulonglong n = text.toULongLong();
    if (n > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

QJsonObject column(const char* title, bool hidden) {
    return {{QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("hidden"), hidden}};
}

QJsonArray cells(const std::vector<QString>& texts) {
    QJsonArray row;
    for (const QString& t : texts)
        row.append(t);
    return row;
}

} // namespace

// Derivation rows have five fields: id at index 1, parent id at 3 and kind at 4; parent 0 marks a
// top node. Rows may come in any order. Each pass places every row whose parent is already placed,
// and passes repeat until one places nothing. For rows (id 2, parent 1) then (id 1, parent 0), the
// first pass places 1 and the second places 2. Rows with a duplicate id or a parent that never
// appears stay unplaced.
expectedTree::expectedTree(const rows& derivation) {
    std::vector<std::vector<QString>> waiting(derivation.begin(), derivation.end());
    for (bool placedAny = true; placedAny && !waiting.empty();) {
        placedAny = false;
        for (auto row = waiting.begin(); row != waiting.end();) {
            const auto id = row->size() == 5 ? unsignedId((*row)[1]) : std::nullopt;
            const auto parent = row->size() == 5 ? unsignedId((*row)[3]) : std::nullopt;
            if (!id || !parent || nodes_.contains(*id) ||
                (*parent != 0 && !nodes_.contains(*parent))) {
                ++row;
                continue;
            }
            const QString& kind = (*row)[4];
            node n;
            n.bold = true;
            // A sequent shows its id with every '0' removed, so id text "105" gives "├ 15". The
            // three connectives get symbols; any other kind is shown as its own text and is not
            // bold.
            if (kind == u"\\seq")
                n.label = QStringLiteral("├ ") + QString((*row)[1]).remove(u'0');
            else if (kind == u"\\neg")
                n.label = QStringLiteral("¬");
            else if (kind == u"\\lor")
                n.label = QStringLiteral("˅");
            else if (kind == u"\\land")
                n.label = QStringLiteral("˄");
            else {
                n.label = kind;
                n.bold = false;
            }
            nodes_[*id] = n;
            (*parent == 0 ? top_ : nodes_[*parent].children).push_back(*id);
            row = waiting.erase(row);
            placedAny = true;
        }
    }
}

void expectedTree::addItems(QJsonArray& items, std::uint32_t id, int depth) const {
    const node& n = nodes_.at(id);
    // "expanded" is true exactly when the node has children.
    items.append(QJsonObject{{QStringLiteral("depth"), depth},
                             {QStringLiteral("text"), n.label},
                             {QStringLiteral("expanded"), !n.children.empty()},
                             {QStringLiteral("bold"), n.bold}});
    for (std::uint32_t child : n.children)
        addItems(items, child, depth + 1);
}

QJsonArray expectedTree::items() const {
    QJsonArray items;
    for (std::uint32_t id : top_)
        addItems(items, id, 0);
    return items;
}

QString expectedTree::oneLine(std::uint32_t id) const {
    const node& n = nodes_.at(id);
    QStringList children;
    for (std::uint32_t child : n.children)
        children << oneLine(child);
    // A leaf gives its label alone. A node with children gives the label followed by its children
    // in parentheses, separated by commas, e.g. "˅(p,q)".
    return children.isEmpty() ? n.label : n.label + u'(' + children.join(u',') + u')';
}

QString expectedTree::oneLine(const QString& idText) const {
    const auto id = unsignedId(idText);
    // Throws for text that is not a valid id and for an id the tree does not hold.
    if (!id || !nodes_.contains(*id))
        throw std::runtime_error("no node " + idText.toStdString() + " in the derivation");
    return oneLine(*id);
}

QJsonObject rulesTable(const rows& rules) {
    QJsonArray tableRows;
    // Rows that do not have exactly three fields are skipped; all three columns are expected to be
    // visible.
    for (const auto& r : rules)
        if (r.size() == 3)
            tableRows.append(cells(r));
    return {{QStringLiteral("columns"),
             QJsonArray{column("NUM", false), column("RULE", false), column("SIDE", false)}},
            {QStringLiteral("rows"), tableRows}};
}

QJsonObject unifierTable(const rows& unifier, const expectedTree& tree) {
    QJsonArray tableRows;
    for (const auto& r : unifier)
        if (r.size() == 4) {
            // The TERM comes from the fourth field when it starts with '['. Otherwise it is the
            // one-line term of the derivation node named by the third field, which throws if that
            // node was not placed.
            const QString term = r[3].startsWith(u'[') ? r[3] : tree.oneLine(r[2]);
            tableRows.append(cells({r[0], r[1], QStringLiteral("->"), r[2], term}));
        }
    // The REF1 and REF2 columns are expected to be hidden, with a "->" column between VAR1 and
    // REF2.
    return {{QStringLiteral("columns"),
             QJsonArray{column("REF1", true), column("VAR1", false), column(" ", false),
                        column("REF2", true), column("TERM", false)}},
            {QStringLiteral("rows"), tableRows}};
}

} // namespace e2e
