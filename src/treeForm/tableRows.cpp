#include "tableRows.h"

#include "treeForm/itemLabels.h"
#include "treeForm/unsignedId.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <random>

namespace treeFormCore {

using platform::tableedControl;
using itemId = platform::treeViewControl::itemId;

std::vector<tableRow> ruleTableRows(const rowStore& rows) {
    std::vector<tableRow> table;
    for (const QStringList& r : rows)
        if (r.size() == 3)
            table.push_back(
                {tableedControl::s(r[0]), tableedControl::s(r[1]), tableedControl::s(r[2])});
    return table;
}

namespace {

bool readyTerm(const QString& text) {
    return !text.isEmpty() && text.front() == u'[';
}

// The one-line texts of the wanted items. A node's text lies within the text of every
// ancestor, so one subtree read gives the texts of all wanted nodes in it. Taking the wanted
// items in a shuffled order makes a few reads cover most of them even when the rows name the
// nodes of a deep chain from the bottom up.
QHash<itemId, QString> subtreeTexts(QList<itemId> wanted, const platform::treeViewControl& tree) {
    const QSet<itemId> wantedSet(wanted.begin(), wanted.end());
    std::shuffle(wanted.begin(), wanted.end(), std::mt19937(20240229));
    QHash<itemId, QString> texts;
    texts.reserve(wantedSet.size());
    for (itemId id : wanted) {
        if (texts.contains(id))
            continue;
        itemLabels::subtreeText(
            tree.getPart(id),
            [&](const itemLabels::tree& node, const QString& text, qsizetype from, qsizetype to) {
                if (wantedSet.contains(node.id) && !texts.contains(node.id))
                    texts.insert(node.id, text.mid(from, to - from));
            });
    }
    return texts;
}

} // namespace

std::vector<tableRow> unifierTableRows(const rowStore& rows,
                                       const platform::treeViewControl& tree) {
    // Every row's id is checked in row order first, so that the first bad row raises, as a
    // row-by-row load would; the tree does not change during a load.
    QList<itemId> wanted;
    for (const QStringList& r : rows) {
        if (r.size() != 4)
            continue;
        const itemId id = toUnsigned32(r[2]);
        // An id not in the tree raises the tree's own exception, also when the term is ready.
        if (id == 0 || !tree.hasItem(id))
            tree.getPart(id);
        if (!readyTerm(r[3]))
            wanted.append(id);
    }
    const QHash<itemId, QString> texts = subtreeTexts(wanted, tree);

    std::vector<tableRow> table;
    for (const QStringList& r : rows) {
        if (r.size() != 4)
            continue;
        const QString term = readyTerm(r[3]) ? r[3] : texts.value(toUnsigned32(r[2]));
        table.push_back({tableedControl::s(r[0]), tableedControl::s(r[1]),
                         tableedControl::s(QStringLiteral("->")), tableedControl::s(r[2]),
                         tableedControl::s(term)});
    }
    return table;
}

} // namespace treeFormCore
