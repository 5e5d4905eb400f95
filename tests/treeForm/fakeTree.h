#pragma once
// A tree that keeps items the way the tree view does (last child of the parent, ids unique),
// for the builder's tests without a window.

#include "treeForm/treeBuilder.h"

#include <QString>
#include <map>
#include <vector>

namespace treeFormTest {

class fakeTree : public treeFormCore::itemTarget {
public:
    bool tryInsertItem(std::uint32_t id, std::uint32_t parent,
                       const treeFormCore::nodeLabel& label) override {
        if ((parent != 0 && !items_.count(parent)) || items_.count(id))
            return false;
        items_[id] = {label, {}};
        (parent == 0 ? top_ : items_[parent].children).push_back(id);
        return true;
    }

    // Every item as id "label" with "*" for bold, children in parentheses, in display order.
    QString dump() const { return dumpList(top_); }
    std::size_t size() const { return items_.size(); }
    const std::vector<std::uint32_t>& topLevel() const { return top_; }
    const std::vector<std::uint32_t>& children(std::uint32_t id) const {
        return items_.at(id).children;
    }
    const treeFormCore::nodeLabel& label(std::uint32_t id) const { return items_.at(id).label; }

private:
    struct item {
        treeFormCore::nodeLabel label;
        std::vector<std::uint32_t> children;
    };
    QString dumpList(const std::vector<std::uint32_t>& ids) const {
        QString out;
        for (std::uint32_t id : ids) {
            const item& it = items_.at(id);
            out += QString::number(id) + u'"' + it.label.text + u'"' +
                   (it.label.bold ? QStringLiteral("*") : QString());
            if (!it.children.empty())
                out += u'(' + dumpList(it.children) + u')';
            out += u';';
        }
        return out;
    }
    std::map<std::uint32_t, item> items_;
    std::vector<std::uint32_t> top_;
};

} // namespace treeFormTest
