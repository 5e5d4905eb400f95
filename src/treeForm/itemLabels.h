#pragma once
// Item texts on collapse and expand: a collapsed item reads as the one-line term of its subtree,
// an expanded one gets back the earliest label recorded for its id.

#include "platform/ui/treeViewControl.h"
#include "treeForm/labelStore.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace treeFormCore {

class itemLabels {
public:
    using tree = platform::treeViewControl::tree;
    using itemId = platform::treeViewControl::itemId;

    itemLabels(platform::treeViewControl& treeview, const labelStore& itemname)
        : treeview_(treeview), itemname_(itemname) {}

    // The expand-end listener: sets the item's text, keeping its flags and pictures. An expanded
    // item without a recorded label keeps its text.
    void onExpand(platform::treeViewControl* source, itemId id, bool expandedNow);
    std::optional<QString> itemStatusName(itemId id, bool expandedNow) const;

    // The subtree as label(child,child,...), down to the leaves, from the items' current texts;
    // but `given` itself when it begins with "[". Deep trees do not deepen the call stack.
    static QString treeStrNew(const tree& subtree, const QString& given);
    // The one-line text of the subtree. Each node's own text lies within it: `done` is told
    // where (the text so far, from, to) as soon as it is written.
    using spanListener =
        std::function<void(const tree& node, const QString& text, qsizetype from, qsizetype to)>;
    static QString subtreeText(const tree& subtree, const spanListener& done = {});
    // The same text, read where the subtree stands in the tree view.
    static QString subtreeText(const platform::treeViewControl::part& subtree);
    static QStringList treeListStringList(const std::vector<tree>& subtrees);
    static QString initTreeStr(const QString& label, const QString& joinedChildren);

private:
    platform::treeViewControl& treeview_;
    const labelStore& itemname_;
};

} // namespace treeFormCore
