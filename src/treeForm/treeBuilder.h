#pragma once
// Turns derivation rows (unread, node id, unread, parent id, node kind) into tree items.
//
// Rows may come in any order: a row whose parent is not in the tree yet waits for a later pass
// over the rows still stored. The result is that of repeated passes from the first stored row to
// the last until a pass places nothing, but a later pass only visits the rows whose parent has
// been placed since they were last tried, so a build costs O(n log n) whatever the row order.

#include "treeForm/labelStore.h"
#include "treeForm/rowStore.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace treeFormCore {

// Label of a node; every item is made expanded, the keyword kinds also bold.
struct nodeLabel {
    QString text;
    bool bold = false;
    bool operator==(const nodeLabel&) const = default;
};

// The node kinds "\seq", "\neg", "\lor", "\land" and any other text, compared exactly.
nodeLabel transName(const QString& idText, const QString& kind);

// Where the items go.
class itemTarget {
public:
    virtual ~itemTarget() = default;
    // Adds the item as the last child of parent (0: last top-level item). False, leaving the
    // tree unchanged, when parent is neither 0 nor in the tree, or when id is in the tree.
    virtual bool tryInsertItem(std::uint32_t id, std::uint32_t parent, const nodeLabel& label) = 0;
};

class treeBuilder {
public:
    static constexpr int columnCount = 5;

    treeBuilder(itemTarget& tree, rowStore& rowdata, labelStore& itemname, int& ppp)
        : tree_(tree), rowdata_(rowdata), itemname_(itemname), ppp_(ppp) {}

    // Places the stored rows (mode 1; any other mode places none). Placed rows leave the store,
    // the others stay in order; every 5-column row leaves its label in the label store. No
    // exception of the tree leaves it. ppp is 0 afterwards.
    void rtr(int mode);

    // One row on its own: placed and removed from the store, or deferred (ppp set to 1).
    void pRetr(int mode, const QStringList& row);

private:
    // Records the label and tries the insertion; true when the item was made.
    bool tryPlace(const QStringList& row, std::optional<std::uint32_t> id,
                  std::optional<std::uint32_t> parent);

    itemTarget& tree_;
    rowStore& rowdata_;
    labelStore& itemname_;
    int& ppp_;
};

} // namespace treeFormCore
