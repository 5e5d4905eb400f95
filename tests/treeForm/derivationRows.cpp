/*
 * Generates derivation trees from a seeded mt19937, so the same recipe always gives the same rows.
 * It picks unique ids, links each node to an earlier one according to the shape, orders the rows
 * by rowOrder and, with badRows, mixes in malformed or unplaceable rows. Each row has five
 * columns: a row label, the node id, a random c0 to c2 column, the parent id ("0" for top level)
 * and a kind from kinds. Because every parent has a lower index, index order already puts parents
 * first, and reversing it puts children first.
 */
#include "derivationRows.h"

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace treeFormTest {
namespace {

struct node {
    QString id;
    // A parent always has a lower index, so its depth is known when the child is added.
    int parent = -1; // index, -1 for top level
    int depth = 0;
};

const QString kinds[] = {QStringLiteral("\\seq"),  QStringLiteral("\\neg"), QStringLiteral("\\lor"),
                         QStringLiteral("\\land"), QStringLiteral("p(x)"),  QStringLiteral("\\Seq"),
                         QStringLiteral(" \\neg"), QStringLiteral("seq")};

// rng is shared with the caller, so each row's texts depend on the order rows are made; a fixed
// recipe still yields fixed rows.
QStringList rowOf(const std::vector<node>& nodes, int i, std::mt19937& rng) {
    const node& n = nodes[static_cast<std::size_t>(i)];
    const QString parent =
        n.parent < 0 ? QStringLiteral("0") : nodes[static_cast<std::size_t>(n.parent)].id;
    return {QStringLiteral("r%1").arg(i), n.id, QStringLiteral("c%1").arg(rng() % 3), parent,
            kinds[rng() % std::size(kinds)]};
}

} // namespace

QString name(shape s) {
    switch (s) {
    case shape::chain:
        return QStringLiteral("chain");
    case shape::bushy:
        return QStringLiteral("bushy");
    case shape::wide:
        return QStringLiteral("wide");
    }
    return {};
}

QString name(rowOrder o) {
    switch (o) {
    case rowOrder::parentsFirst:
        return QStringLiteral("parentsFirst");
    case rowOrder::random:
        return QStringLiteral("random");
    case rowOrder::deepestFirst:
        return QStringLiteral("deepestFirst");
    case rowOrder::childrenFirst:
        return QStringLiteral("childrenFirst");
    }
    return {};
}

treeFormCore::rowStore derivationRows(const derivationRecipe& recipe) {
    std::mt19937 rng(recipe.seed);
    std::set<std::uint32_t> used;
    std::vector<node> nodes;
    for (int i = 0; i < recipe.nodes; ++i) {
        std::uint32_t id;
        // A quarter of the ids come from 1 to 2000, where zeros are common, and the rest from 1 up
        // to 0xFFFFFFF0; the set forces a new draw on duplicates, so ids are unique and never 0,
        // the top-level parent marker.
        do // small ids with zeros in them (which the sequent label drops) and large ones
            id = (rng() % 4 == 0) ? 1 + rng() % 2000 : 1 + rng() % 0xFFFFFFF0u;
        while (!used.insert(id).second);
        node n{QString::number(id)};
        // Node 0 is always top level; in wide shape about one node in 50 is also top level, giving
        // several roots.
        if (i > 0 && (recipe.form != shape::wide || rng() % 50 != 0)) {
            switch (recipe.form) {
            case shape::chain:
                n.parent = i - 1;
                break;
            case shape::bushy:
                n.parent = static_cast<int>(rng() % static_cast<unsigned>(i));
                break;
            case shape::wide:
                // Every parent is one of the first five nodes, so those nodes get many children.
                n.parent = static_cast<int>(rng() % std::min(i, 5));
                break;
            }
            n.depth = nodes[static_cast<std::size_t>(n.parent)].depth + 1;
        }
        nodes.push_back(n);
    }

    std::vector<int> order(nodes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    switch (recipe.order) {
    case rowOrder::parentsFirst:
        break;
    case rowOrder::random:
        std::shuffle(order.begin(), order.end(), rng);
        break;
    case rowOrder::deepestFirst:
        // stable_sort keeps index order among equal depths, so every child comes before its parent
        // and the order stays fixed for a seed.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return nodes[static_cast<std::size_t>(a)].depth >
                   nodes[static_cast<std::size_t>(b)].depth;
        });
        break;
    case rowOrder::childrenFirst:
        std::reverse(order.begin(), order.end());
        break;
    }

    treeFormCore::rowStore rows;
    for (int i : order)
        rows.append(rowOf(nodes, i, rng));
    // With no rows there is no model to copy, so no bad rows are added.
    if (!recipe.badRows || rows.isEmpty())
        return rows;

    // Rows that can never be placed, or only some of the time, at random places.
    const int extra = std::max(8, recipe.nodes / 10);
    for (int k = 0; k < extra; ++k) {
        const QStringList model = rows[static_cast<qsizetype>(rng() % rows.size())];
        QStringList bad = model;
        const QString fresh = QString::number(4000000000u + rng() % 1000000u);
        // Twelve outcomes, with default taking remainder 11; each bad row starts as a copy of a
        // random good row.
        switch (rng() % 12) {
        case 0:
            bad.removeLast();
            break; // four columns
        case 1:
            bad.append(QStringLiteral("extra"));
            break; // six columns
        case 2:
            bad[1] = model[1] + QStringLiteral("a");
            break; // letter in the id
        case 3:
            bad[1] = QStringLiteral("-") + model[1];
            break; // minus sign
        case 4:
            bad[1] = QStringLiteral("4294967296");
            break; // beyond 32 bits
        case 5:
            // A parent id beyond 32 bits.
            bad[3] = QStringLiteral("99999999999");
            break;
        case 6:
            bad[2] = QStringLiteral("other");
            break; // same id, another node
        case 7:
            bad[3] = fresh;
            break; // parent that never comes
        case 8:
            bad[0] = QStringLiteral("again");
            break; // same node, other first column
        case 9:
            bad[3] = QStringLiteral("00") + model[3];
            break; // parent with leading zeros
        // Two rows name each other as parent, ids fresh and other, so neither can be placed; other
        // is drawn from the range starting at 4100000000, so it differs from fresh.
        case 10: { // a cycle of two
            const QString other = QString::number(4100000000u + rng() % 1000000u);
            bad =
                QStringList{QStringLiteral("cy"), fresh, QString(), other, QStringLiteral("\\neg")};
            rows.insert(static_cast<qsizetype>(rng() % rows.size()),
                        QStringList{QStringLiteral("cy"), other, QString(), fresh,
                                    QStringLiteral("\\lor")});
            break;
        }
        default:
            bad[1] = QStringLiteral("00") + model[1];
            break; // id with leading zeros
        }
        // The bound rows.size() + 1 lets a bad row land after the last row as well.
        rows.insert(static_cast<qsizetype>(rng() % (rows.size() + 1)), bad);
    }
    return rows;
}

} // namespace treeFormTest
