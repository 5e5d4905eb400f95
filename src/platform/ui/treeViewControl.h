#pragma once
// A tree view whose items are addressed by the caller's unsigned ids. Ids are unique within the
// tree; parent id 0 stands for the top level. Unknown or duplicate ids raise, leaving the tree
// unchanged.
//
// Only an item with children is shown expanded or collapsed, and only such an item can be
// expanded or collapsed by the user. A childless item keeps the expanded flag it was given, for
// getItem and getPart to report, and shows it once children come.

#include "platform/ui/controlSupport.h"

#include <cstdint>
#include <span>
#include <vector>

class QModelIndex;
class QTreeView;

namespace platform {

namespace detail {
class treeItemView;
class treeItemModel;
} // namespace detail

class treeViewControl : public controlSupport {
public:
    using itemId = std::uint32_t;
    using bitmapId = int;

    enum itemStateFlag { expanded, bold };
    enum insertPlace { last };

    // One item with its whole subtree; children in display order, texts as shown now.
    struct tree {
        itemId id = 0;
        std::vector<itemStateFlag> flags;
        bitmapId bitmap = 0;
        bitmapId selectedBitmap = 0;
        QString text;
        std::vector<tree> children;

        tree() = default;
        tree(const tree&) = default;
        tree(tree&&) noexcept = default;
        tree& operator=(const tree&) = default;
        tree& operator=(tree&&) noexcept = default;
        // Frees deep subtrees without deep recursion.
        ~tree();
    };

    // An item's own values.
    struct item {
        QString text;
        std::vector<itemStateFlag> flags;
        bitmapId bitmap = 0;
        bitmapId selectedBitmap = 0;
    };

    explicit treeViewControl(window* container);

    // Adds item `id` under `parent` (0: top level) at `place`. Raises "Bad item identifier"
    // (named value "itemId") when the parent is not in the tree, "Item with the same identifier
    // already exists" (named value "Item") when the id is.
    void insertItem(itemId id, itemId parent, insertPlace place, const QString& text,
                    const std::vector<itemStateFlag>& flags, bitmapId bitmap,
                    bitmapId selectedBitmap);
    // Removes every item; their ids may be used again.
    void deleteAllItems();

    // Raise "Bad item identifier" for 0 and for an id not in the tree.
    tree getPart(itemId id) const;

    // An item's subtree read where it stands, as getPart gives it but without the copy: nodes,
    // their ids, current texts and children in display order. Valid while the tree does not
    // change.
    class part {
    public:
        using node = std::int32_t;
        node top() const { return top_; }
        itemId id(node n) const;
        const QString& text(node n) const;
        std::span<const node> children(node n) const;

    private:
        friend class treeViewControl;
        part(const detail::treeItemModel& items, node top) : items_(&items), top_(top) {}
        const detail::treeItemModel* items_;
        node top_;
    };
    // Raises as getPart.
    part readPart(itemId id) const;

    item getItem(itemId id) const;
    // Sets text, state and both bitmaps of an item; the listeners are not called.
    void setItem(itemId id, const item& values);

    bool hasItem(itemId id) const;
    std::size_t itemCount() const;

    // Called after the user has expanded or collapsed an item: (control, item id, expanded now).
    using expandEndListener = std::function<void(treeViewControl*, itemId, bool)>;
    void addExpandEndListener(expandEndListener l) { expandEndListeners_.add(std::move(l)); }

    // The Qt view, with every item shown, for tests and benchmarks.
    QTreeView* treeView() const;

private:
    detail::treeItemView* view() const;
    detail::treeItemModel& items() const;
    void expandChanged(const QModelIndex& index, bool expandedNow);

    events::listeners<treeViewControl*, itemId, bool> expandEndListeners_;
};

} // namespace platform
