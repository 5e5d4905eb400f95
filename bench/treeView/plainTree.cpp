/*
 * Feeds a plain QTreeWidget the same rows to serve as the reference. The constructor prepares the
 * icon and the bold font once. Each load hangs every row's item under its parent's item, found by
 * id in a hash, adds all top-level items in one call and expands everything. clear empties the
 * widget between loads.
 */
#include "plainTree.h"

#include "platform/ui/resources.h"
#include "resources/resourceIdentifiers.h"
#include "treeForm/treeBuilder.h"

#include <QHash>

namespace treeViewBench {

plainTree::plainTree(const QFont& font, QSize size) {
    widget_.setHeaderHidden(true);
    widget_.setUniformRowHeights(true);
    widget_.setFont(font);
    widget_.resize(size);
    const QPixmap picture = platform::resources::bitmap(resourceIdentifiers::idb_tree_item);
    icon_.addPixmap(picture, QIcon::Normal);
    icon_.addPixmap(picture, QIcon::Selected);
    bold_ = font;
    bold_.setBold(true);
    widget_.show();
}

void plainTree::load(const treeFormCore::rowStore& rows) {
    QHash<std::uint32_t, QTreeWidgetItem*> byId;
    byId.reserve(rows.size());
    QList<QTreeWidgetItem*> top;
    for (const QStringList& row : rows) {
        // Column 1 is the node id and column 3 the parent id; parent 0 puts the item at top level.
        const std::uint32_t id = row[1].toUInt();
        const std::uint32_t parent = row[3].toUInt();
        const treeFormCore::nodeLabel label = treeFormCore::transName(row[1], row[4]);
        auto* item = new QTreeWidgetItem(QStringList{label.text});
        item->setIcon(0, icon_);
        if (label.bold)
            item->setFont(0, bold_);
        if (parent == 0)
            top.append(item);
        else
            byId.value(parent)->addChild(item);
        byId.insert(id, item);
    }
    widget_.addTopLevelItems(top);
    widget_.expandAll();
}

void plainTree::clear() {
    widget_.clear();
}

} // namespace treeViewBench
