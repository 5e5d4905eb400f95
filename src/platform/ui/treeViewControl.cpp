#include "treeViewControl.h"

#include "resources.h"

#include <QHash>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <sys/resource.h>

namespace platform {
namespace detail {

// An item that knows its id and pictures.
class treeItem : public QTreeWidgetItem {
public:
    treeItem(treeViewControl::itemId id) : QTreeWidgetItem(UserType), id(id) {}
    treeViewControl::itemId id;
    treeViewControl::bitmapId bitmap = 0;
    treeViewControl::bitmapId selectedBitmap = 0;
    bool bold = false;
};

// The tree widget with its id index. Items are freed level by level from the bottom, never by
// Qt's recursive delete, so that a derivation thousands of levels deep cannot exhaust the stack.
class treeWidget : public QTreeWidget {
public:
    explicit treeWidget() {
        setHeaderHidden(true);
        setColumnCount(1);
        setUniformRowHeights(true);
        // The column is as wide as the rows on screen need, so that deep items scroll into view
        // sideways instead of being cut off at the tree's right edge.
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    ~treeWidget() override { removeAll(); }

    void removeAll() {
        const QSignalBlocker blocker(this);
        ++quiet;
        // Without expanded items the view holds no index per item while they go.
        collapseAll();
        const QList<QTreeWidgetItem*> top = invisibleRootItem()->takeChildren();
        std::vector<QTreeWidgetItem*> all;
        all.reserve(static_cast<std::size_t>(ids.size()));
        std::vector<QTreeWidgetItem*> pending(top.rbegin(), top.rend());
        while (!pending.empty()) {
            QTreeWidgetItem* item = pending.back();
            pending.pop_back();
            all.push_back(item);
            for (int i = item->childCount() - 1; i >= 0; --i)
                pending.push_back(item->child(i));
        }
        // Every item comes after its ancestors in `all`: unlink from the bottom up, then free.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            (*it)->takeChildren();
        for (QTreeWidgetItem* item : all)
            delete item;
        ids.clear();
        --quiet;
    }

    QIcon iconOf(treeViewControl::bitmapId bitmap, treeViewControl::bitmapId selected) {
        const quint64 key = (quint64(quint32(bitmap)) << 32) | quint32(selected);
        auto it = icons.constFind(key);
        if (it != icons.constEnd())
            return *it;
        QIcon icon;
        const QPixmap normal = resources::bitmap(bitmap);
        const QPixmap chosen = resources::bitmap(selected);
        if (!normal.isNull())
            icon.addPixmap(normal, QIcon::Normal);
        if (!chosen.isNull())
            icon.addPixmap(chosen, QIcon::Selected);
        return *icons.insert(key, icon);
    }

    QFont boldFont() const {
        QFont f = font();
        f.setBold(true);
        return f;
    }

    QHash<treeViewControl::itemId, treeItem*> ids;
    QHash<quint64, QIcon> icons;
    // Above zero while the control itself changes items: those are not the user's doing.
    int quiet = 0;
};

} // namespace detail

namespace {

using itemId = treeViewControl::itemId;

// Qt lays out expanded items recursively, one call per level, on the GUI thread: give the
// main thread's stack room for derivations a few hundred thousand levels deep. (The kernel
// checks this limit whenever the main stack grows; threads made later are not affected.)
const bool stackReserved = [] {
    constexpr rlim_t wanted = rlim_t(100) << 20;
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= wanted)
        return false;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    return setrlimit(RLIMIT_STACK, &limit) == 0;
}();

[[noreturn]] void badIdentifier(itemId id) {
    throw platform::exception(QStringLiteral("Bad item identifier"),
                              {{QStringLiteral("itemId"), QString::number(id)}});
}

bool has(const std::vector<treeViewControl::itemStateFlag>& flags,
         treeViewControl::itemStateFlag flag) {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::vector<treeViewControl::itemStateFlag> flagsOf(const detail::treeItem* item) {
    std::vector<treeViewControl::itemStateFlag> flags;
    if (item->isExpanded())
        flags.push_back(treeViewControl::expanded);
    if (item->bold)
        flags.push_back(treeViewControl::bold);
    return flags;
}

} // namespace

treeViewControl::tree::~tree() {
    // Children's children are moved into a flat list before they go.
    std::vector<tree> pending = std::move(children);
    while (!pending.empty()) {
        tree last = std::move(pending.back());
        pending.pop_back();
        for (tree& child : last.children)
            pending.push_back(std::move(child));
        last.children.clear();
    }
}

treeViewControl::treeViewControl(window* container)
    : controlSupport(container, new detail::treeWidget) {
    detail::treeWidget* w = widget();
    auto changed = [this](QTreeWidgetItem* item, bool expandedNow) {
        if (widget()->quiet == 0)
            expandChanged(static_cast<detail::treeItem*>(item)->id, expandedNow);
    };
    QObject::connect(w, &QTreeWidget::itemExpanded, w,
                     [changed](QTreeWidgetItem* item) { changed(item, true); });
    QObject::connect(w, &QTreeWidget::itemCollapsed, w,
                     [changed](QTreeWidgetItem* item) { changed(item, false); });
}

detail::treeWidget* treeViewControl::widget() const {
    return static_cast<detail::treeWidget*>(getVpiWindow());
}

QTreeWidget* treeViewControl::treeWidget() const {
    return widget();
}

void treeViewControl::expandChanged(itemId id, bool expandedNow) {
    expandEndListeners_.fire(this, id, expandedNow);
}

void treeViewControl::insertItem(itemId id, itemId parent, insertPlace, const QString& text,
                                 const std::vector<itemStateFlag>& flags, bitmapId bitmap,
                                 bitmapId selectedBitmap) {
    detail::treeWidget* w = widget();
    QTreeWidgetItem* parentItem = w->invisibleRootItem();
    if (parent != 0) {
        const auto found = w->ids.constFind(parent);
        if (found == w->ids.constEnd())
            badIdentifier(parent);
        parentItem = *found;
    }
    // An item may carry id 0; parent id 0 always means top level, so nothing hangs under it.
    if (w->ids.contains(id))
        throw platform::exception(QStringLiteral("Item with the same identifier already exists"),
                                  {{QStringLiteral("Item"), QString::number(id)}});

    // Filled before it joins the tree, so that the model reports one change only.
    auto* item = new detail::treeItem(id);
    item->setText(0, text);
    item->bitmap = bitmap;
    item->selectedBitmap = selectedBitmap;
    item->setIcon(0, w->iconOf(bitmap, selectedBitmap));
    item->bold = has(flags, bold);
    if (item->bold)
        item->setFont(0, w->boldFont());

    ++w->quiet;
    parentItem->addChild(item);
    if (has(flags, expanded))
        item->setExpanded(true);
    --w->quiet;
    w->ids.insert(id, item);
}

void treeViewControl::deleteAllItems() {
    widget()->removeAll();
}

bool treeViewControl::hasItem(itemId id) const {
    return widget()->ids.contains(id);
}

std::size_t treeViewControl::itemCount() const {
    return static_cast<std::size_t>(widget()->ids.size());
}

namespace {

const detail::treeItem* itemOf(const detail::treeWidget* w, itemId id) {
    const auto found = w->ids.constFind(id);
    if (found == w->ids.constEnd())
        badIdentifier(id);
    return *found;
}

// Reading raises for 0 as for an unknown id, also when an item carries id 0.
const detail::treeItem* itemToRead(const detail::treeWidget* w, itemId id) {
    if (id == 0)
        badIdentifier(id);
    return itemOf(w, id);
}

void fill(treeViewControl::tree& record, const detail::treeItem* item) {
    record.id = item->id;
    record.flags = flagsOf(item);
    record.bitmap = item->bitmap;
    record.selectedBitmap = item->selectedBitmap;
    record.text = item->text(0);
}

} // namespace

treeViewControl::tree treeViewControl::getPart(itemId id) const {
    const detail::treeItem* top = itemToRead(widget(), id);
    tree result;
    fill(result, top);
    // Depth first without recursion: a derivation may be a chain thousands of levels deep.
    std::vector<std::pair<tree*, const QTreeWidgetItem*>> pending{{&result, top}};
    while (!pending.empty()) {
        auto [record, item] = pending.back();
        pending.pop_back();
        const int n = item->childCount();
        record->children.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const auto* child = static_cast<const detail::treeItem*>(item->child(i));
            fill(record->children[static_cast<std::size_t>(i)], child);
            pending.emplace_back(&record->children[static_cast<std::size_t>(i)], child);
        }
    }
    return result;
}

treeViewControl::item treeViewControl::getItem(itemId id) const {
    const detail::treeItem* found = itemToRead(widget(), id);
    return item{found->text(0), flagsOf(found), found->bitmap, found->selectedBitmap};
}

void treeViewControl::setItem(itemId id, const item& values) {
    detail::treeWidget* w = widget();
    auto* target = const_cast<detail::treeItem*>(itemOf(w, id));
    ++w->quiet;
    target->setText(0, values.text);
    target->bitmap = values.bitmap;
    target->selectedBitmap = values.selectedBitmap;
    target->setIcon(0, w->iconOf(values.bitmap, values.selectedBitmap));
    const bool boldNow = has(values.flags, bold);
    if (boldNow != target->bold) {
        target->bold = boldNow;
        target->setData(0, Qt::FontRole, boldNow ? QVariant(w->boldFont()) : QVariant());
    }
    target->setExpanded(has(values.flags, expanded));
    --w->quiet;
}

} // namespace platform
