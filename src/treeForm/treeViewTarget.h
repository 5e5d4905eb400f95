#pragma once
// The tree view as the target of a build: every item expanded, keyword kinds bold, and the
// tree item picture as image and selected image.

#include "platform/ui/treeViewControl.h"
#include "resources/resourceIdentifiers.h"
#include "treeForm/treeBuilder.h"

namespace treeFormCore {

class treeViewTarget : public itemTarget {
public:
    explicit treeViewTarget(platform::treeViewControl& tree) : tree_(tree) {}

    bool tryInsertItem(std::uint32_t id, std::uint32_t parent, const nodeLabel& label) override {
        using ctl = platform::treeViewControl;
        static const std::vector<ctl::itemStateFlag> plain{ctl::expanded};
        static const std::vector<ctl::itemStateFlag> bold{ctl::expanded, ctl::bold};
        constexpr auto picture = static_cast<ctl::bitmapId>(resourceIdentifiers::idb_tree_item);
        // Asked first: most refusals in a build are expected, and cheaper without an exception.
        if ((parent != 0 && !tree_.hasItem(parent)) || tree_.hasItem(id))
            return false;
        try {
            tree_.insertItem(id, parent, ctl::last, label.text, label.bold ? bold : plain, picture,
                             picture);
        } catch (...) {
            return false;
        }
        return true;
    }

private:
    platform::treeViewControl& tree_;
};

} // namespace treeFormCore
