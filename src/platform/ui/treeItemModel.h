#pragma once
// The items of a tree view, kept flat and shown through Qt's item model.
//
// Items are only ever appended as the last child of their parent, and only ever removed all at
// once, so each lives in one array slot for its whole life and is addressed by that slot. New
// items are not announced one by one: the views learn of everything added since the last
// announcement in one step, the whole subtree under each item they already knew.

#include <QAbstractItemModel>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <cstdint>
#include <vector>

namespace platform::detail {

class treeItemModel : public QAbstractItemModel {
public:
    using itemId = std::uint32_t;
    using bitmapId = int;
    using node = std::int32_t;
    static constexpr node top = -1; // the parent of top-level items
    static constexpr node none = -2;

    treeItemModel() { bold_.setBold(true); }

    struct values {
        QString text;
        bitmapId bitmap = 0;
        bitmapId selectedBitmap = 0;
        bool bold = false;
        bool expanded = false;
    };

    // The item of that id, or none.
    node find(itemId id) const { return ids_.value(id, none); }
    std::size_t size() const { return entries_.size(); }
    // Appends an item as the last child of parent (top or an item); nothing is announced.
    node append(itemId id, node parent, const values& v);
    // Removes every item, announced or not.
    void clear();

    itemId idOf(node n) const { return entries_[std::size_t(n)].id; }
    const QString& textOf(node n) const { return entries_[std::size_t(n)].text; }
    const std::vector<node>& childrenOf(node n) const {
        return n == top ? top_ : entries_[std::size_t(n)].children;
    }
    values valuesOf(node n) const;
    // Sets text, pictures, boldness and the expanded flag; the views hear of the first three
    // once. The flag is the state the caller gave, which the view follows only for items with
    // children: it is not shown from here.
    void set(node n, const values& v);
    void setExpandedFlag(node n, bool expanded) { entries_[std::size_t(n)].expanded = expanded; }

    bool pending() const { return !grown_.empty() || firstNew_ != node(entries_.size()); }
    // Tells the views of every item appended since the last time. Returns the items that are
    // to be expanded now: flagged expanded and with children the views did not know before.
    std::vector<node> announce();

    node nodeOf(const QModelIndex& index) const { return node(index.internalId()); }
    QModelIndex indexOf(node n) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct entry {
        QString text;
        std::vector<node> children;
        itemId id = 0;
        node parent = top;
        int row = 0;
        int shown = 0; // children the views know of
        std::uint16_t pictures = 0;
        bool bold = false;
        bool expanded = false;
    };

    int shownOf(node n) const { return n == top ? topShown_ : entries_[std::size_t(n)].shown; }
    std::uint16_t picturesOf(bitmapId bitmap, bitmapId selected);

    std::vector<entry> entries_;
    std::vector<node> top_;
    int topShown_ = 0;
    QHash<itemId, node> ids_;
    // Items from this slot on are not announced yet; grown_ lists the announced parents (or
    // top) that have children not announced yet.
    node firstNew_ = 0;
    std::vector<node> grown_;
    // Each pair of pictures once, as an icon.
    std::vector<std::pair<bitmapId, bitmapId>> pictureIds_;
    std::vector<QIcon> icons_;
    // Only boldness is set: the rest comes from the view's own font.
    QFont bold_;
};

} // namespace platform::detail
