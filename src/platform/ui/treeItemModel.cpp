/*
 * Implements the flat tree model. Each item lives in one slot of entries_ and is addressed by it,
 * and each parent, with top_ for the top level, lists its children's slots in order. append only
 * stores an item; announce later tells the views, inserting for each parent in grown_ the rows
 * between its shown count and its child count. index, rowCount, hasChildren and flags go by the
 * shown counts alone, so unannounced items stay invisible. Icons are cached by picturesOf, and
 * entries keep only a cache index.
 */
#include "treeItemModel.h"

#include "resources.h"

namespace platform::detail {

// Returns the cache index of a (bitmap, selected) pair, building its icon on first use. A null
// pixmap is left out of the icon, so an unknown id only lacks that picture. The cache is kept
// across clear, so the indexes stored in entries stay valid.
std::uint16_t treeItemModel::picturesOf(bitmapId bitmap, bitmapId selected) {
    const std::pair wanted{bitmap, selected};
    for (std::size_t i = pictureIds_.size(); i-- > 0;)
        if (pictureIds_[i] == wanted)
            return std::uint16_t(i);
    QIcon icon;
    const QPixmap normal = resources::bitmap(bitmap);
    const QPixmap chosen = resources::bitmap(selected);
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    if (!chosen.isNull())
        icon.addPixmap(chosen, QIcon::Selected);
    pictureIds_.push_back(wanted);
    icons_.push_back(icon);
    return std::uint16_t(pictureIds_.size() - 1);
}

treeItemModel::node treeItemModel::append(itemId id, node parent, const values& v) {
    // Slots are only appended, so the new item's node is the current size.
    const node n = node(entries_.size());
    // A parent joins grown_ only on its first unannounced child. With 3 children and 3 shown it is
    // listed; at the next append 4 differs from 3, so it is not listed twice. top is -1, below any
    // firstNew_, so it always qualifies.
    std::vector<node>& siblings = parent == top ? top_ : entries_[std::size_t(parent)].children;
    // A parent the views know, with no news yet, gets its new children announced.
    if (parent < firstNew_ && int(siblings.size()) == shownOf(parent))
        grown_.push_back(parent);
    entry e;
    e.text = v.text;
    e.id = id;
    e.parent = parent;
    // The row is the item's place among its siblings, taken before it is pushed; indexOf relies on
    // it.
    e.row = int(siblings.size());
    e.pictures = picturesOf(v.bitmap, v.selectedBitmap);
    e.bold = v.bold;
    e.expanded = v.expanded;
    siblings.push_back(n);
    entries_.push_back(std::move(e));
    ids_.insert(id, n);
    return n;
}

void treeItemModel::clear() {
    // The reset brackets the whole change, so views drop every index; swapping with empty vectors
    // also frees the capacity.
    beginResetModel();
    // Flat storage: nothing here recurses, however deep the tree.
    std::vector<entry>().swap(entries_);
    std::vector<node>().swap(top_);
    ids_ = {};
    topShown_ = 0;
    firstNew_ = 0;
    grown_.clear();
    endResetModel();
}

treeItemModel::values treeItemModel::valuesOf(node n) const {
    const entry& e = entries_[std::size_t(n)];
    // The stored cache index gives back the bitmap ids the item was set with.
    const auto& [bitmap, selected] = pictureIds_[e.pictures];
    return {e.text, bitmap, selected, e.bold, e.expanded};
}

// Collects only the roles whose values really changed. The expanded flag is no role and is never
// signalled. Items from firstNew_ on are unknown to the views, so they get no signal.
void treeItemModel::set(node n, const values& v) {
    entry& e = entries_[std::size_t(n)];
    QList<int> roles;
    if (e.text != v.text) {
        e.text = v.text;
        roles << Qt::DisplayRole;
    }
    const std::uint16_t pictures = picturesOf(v.bitmap, v.selectedBitmap);
    if (pictures != e.pictures) {
        e.pictures = pictures;
        roles << Qt::DecorationRole;
    }
    if (v.bold != e.bold) {
        e.bold = v.bold;
        roles << Qt::FontRole;
    }
    e.expanded = v.expanded;
    if (!roles.isEmpty() && n < firstNew_) {
        const QModelIndex i = indexOf(n);
        Q_EMIT dataChanged(i, i, roles);
    }
}

std::vector<treeItemModel::node> treeItemModel::announce() {
    std::vector<node> toExpand;
    // New items reach the views through an announced parent, with all of their subtree.
    for (node n = firstNew_; n < node(entries_.size()); ++n) {
        entry& e = entries_[std::size_t(n)];
        e.shown = int(e.children.size());
        if (e.expanded && e.shown > 0)
            toExpand.push_back(n);
    }
    firstNew_ = node(entries_.size());
    // grown_ is taken and left empty, so each parent is inserted once per announcement.
    const std::vector<node> grown = std::exchange(grown_, {});
    for (node p : grown) {
        const int shown = shownOf(p);
        const int now = int(childrenOf(p).size());
        // Rows from the old shown count to the new one go in. For example, 3 shown and 5 children
        // inserts rows 3 to 4. top uses the invalid root index.
        beginInsertRows(p == top ? QModelIndex() : indexOf(p), shown, now - 1);
        (p == top ? topShown_ : entries_[std::size_t(p)].shown) = now;
        endInsertRows();
        // A known parent that had no rows and is flagged expanded must now be expanded, because it
        // had no children to show that flag before.
        if (p != top && shown == 0 && entries_[std::size_t(p)].expanded)
            toExpand.push_back(p);
    }
    return toExpand;
}

QModelIndex treeItemModel::indexOf(node n) const {
    return createIndex(entries_[std::size_t(n)].row, 0, quintptr(n));
}

// Rows past the shown count are refused, though the children array may hold more.
QModelIndex treeItemModel::index(int row, int column, const QModelIndex& parent) const {
    const node p = parent.isValid() ? nodeOf(parent) : top;
    if (column != 0 || row < 0 || row >= shownOf(p))
        return {};
    return createIndex(row, 0, quintptr(childrenOf(p)[std::size_t(row)]));
}

QModelIndex treeItemModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const node p = entries_[std::size_t(nodeOf(child))].parent;
    return p == top ? QModelIndex() : indexOf(p);
}

int treeItemModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return shownOf(parent.isValid() ? nodeOf(parent) : top);
}

int treeItemModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool treeItemModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant treeItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const entry& e = entries_[std::size_t(nodeOf(index))];
    switch (role) {
    case Qt::DisplayRole:
        return e.text;
    case Qt::DecorationRole:
        return icons_[e.pictures];
    case Qt::FontRole:
        // Non-bold items get no font, so the view's own font applies.
        return e.bold ? QVariant(bold_) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags treeItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    // The shown count, not the children array, decides this, so unannounced children do not offer
    // expansion.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A childless item is neither expanded nor collapsed, by key, click or program.
    if (entries_[std::size_t(nodeOf(index))].shown == 0)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

} // namespace platform::detail
