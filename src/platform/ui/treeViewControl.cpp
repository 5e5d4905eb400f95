/*
 * Maps the caller's ids onto treeItemModel nodes and keeps treeItemView in step. insertItem checks
 * both ids, appends, and queues one catchUp for a whole batch of inserts. setItem stores the
 * values and then brings the view's expansion into line, with quiet raised. The view's expanded
 * and collapsed signals reach expandChanged, which ignores them while quiet is raised, so
 * listeners hear only of the user's changes. getPart copies a subtree into tree records without
 * recursion, while part reads the model in place.
 */
#include "treeViewControl.h"

#include "treeItemModel.h"
#include "treeItemView.h"

namespace platform {

namespace {

using itemId = treeViewControl::itemId;
using detail::treeItemModel;

[[noreturn]] void badIdentifier(itemId id) {
    throw platform::exception(QStringLiteral("Bad item identifier"),
                              {{QStringLiteral("itemId"), QString::number(id)}});
}

// A linear search; flag lists hold at most the two enum values the code builds.
bool has(const std::vector<treeViewControl::itemStateFlag>& flags,
         treeViewControl::itemStateFlag flag) {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// Flags come out as expanded, then bold, whatever order they were given in.
std::vector<treeViewControl::itemStateFlag> flagsOf(const treeItemModel::values& v) {
    std::vector<treeViewControl::itemStateFlag> flags;
    if (v.expanded)
        flags.push_back(treeViewControl::expanded);
    if (v.bold)
        flags.push_back(treeViewControl::bold);
    return flags;
}

// Turns an unknown id into a raised error; 0 passes here, as an item may carry it.
treeItemModel::node nodeOf(const treeItemModel& items, itemId id) {
    const treeItemModel::node n = items.find(id);
    if (n == treeItemModel::none)
        badIdentifier(id);
    return n;
}

// Reading raises for 0 as for an unknown id, also when an item carries id 0.
treeItemModel::node nodeToRead(const treeItemModel& items, itemId id) {
    if (id == 0)
        badIdentifier(id);
    return nodeOf(items, id);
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
        // The moved-from children have empty child vectors, so destroying them nests only one
        // level.
        last.children.clear();
    }
}

treeViewControl::treeViewControl(window* container)
    : controlSupport(container, new detail::treeItemView) {
    detail::treeItemView* v = view();
    // The view is the context object, so these connections go when it does.
    QObject::connect(v, &QTreeView::expanded, v,
                     [this](const QModelIndex& index) { expandChanged(index, true); });
    QObject::connect(v, &QTreeView::collapsed, v,
                     [this](const QModelIndex& index) { expandChanged(index, false); });
}

detail::treeItemView* treeViewControl::view() const {
    return static_cast<detail::treeItemView*>(getVpiWindow());
}

detail::treeItemModel& treeViewControl::items() const {
    return view()->items();
}

QTreeView* treeViewControl::treeView() const {
    // Announces pending items first, so callers see every item inserted so far.
    view()->catchUp();
    return view();
}

void treeViewControl::expandChanged(const QModelIndex& index, bool expandedNow) {
    // Above zero, the change came from setItem or catchUp, and listeners must not hear of it.
    if (view()->quiet > 0)
        return;
    // The user's doing: the item's state follows, then the listeners hear of it.
    const treeItemModel::node n = items().nodeOf(index);
    items().setExpandedFlag(n, expandedNow);
    expandEndListeners_.fire(this, items().idOf(n), expandedNow);
}

void treeViewControl::insertItem(itemId id, itemId parent, insertPlace, const QString& text,
                                 const std::vector<itemStateFlag>& flags, bitmapId bitmap,
                                 bitmapId selectedBitmap) {
    treeItemModel& model = items();
    // An item may carry id 0; parent id 0 always means top level, so nothing hangs under it.
    const treeItemModel::node under = parent == 0 ? treeItemModel::top : nodeOf(model, parent);
    if (model.find(id) != treeItemModel::none)
        throw platform::exception(QStringLiteral("Item with the same identifier already exists"),
                                  {{QStringLiteral("Item"), QString::number(id)}});
    // A false pending means no announcement is due, so this insert starts a batch and queues one
    // catchUp. If something else announces the batch first, the queued call finds nothing pending
    // and returns.
    const bool first = !model.pending();
    model.append(id, under, {text, bitmap, selectedBitmap, has(flags, bold), has(flags, expanded)});
    // The view hears of a whole build at once, when control returns to the event loop or
    // before it is next used, whichever comes first.
    if (first)
        QMetaObject::invokeMethod(view(), &detail::treeItemView::catchUp, Qt::QueuedConnection);
}

void treeViewControl::deleteAllItems() {
    items().clear();
}

bool treeViewControl::hasItem(itemId id) const {
    return items().find(id) != treeItemModel::none;
}

std::size_t treeViewControl::itemCount() const {
    return items().size();
}

treeViewControl::tree treeViewControl::getPart(itemId id) const {
    const part source = readPart(id);
    auto fill = [&](tree& record, part::node n) {
        const treeItemModel::values v = items().valuesOf(n);
        record.id = source.id(n);
        record.flags = flagsOf(v);
        record.bitmap = v.bitmap;
        record.selectedBitmap = v.selectedBitmap;
        record.text = v.text;
    };
    tree result;
    // The top node's values go into result itself, and the loop fills only children.
    fill(result, source.top());
    // Depth first without recursion: a derivation may be a chain thousands of levels deep.
    std::vector<std::pair<tree*, part::node>> pending{{&result, source.top()}};
    while (!pending.empty()) {
        auto [record, n] = pending.back();
        pending.pop_back();
        const std::span<const part::node> children = source.children(n);
        // Each children vector is sized once, before pointers into it are stacked. Later pushes go
        // to other vectors, so the stacked pointers stay valid.
        record->children.resize(children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            fill(record->children[i], children[i]);
            pending.emplace_back(&record->children[i], children[i]);
        }
    }
    return result;
}

treeViewControl::part treeViewControl::readPart(itemId id) const {
    // A part stores only the model and a node, so it is cheap to return.
    return part(items(), nodeToRead(items(), id));
}

itemId treeViewControl::part::id(node n) const {
    return items_->idOf(n);
}

const QString& treeViewControl::part::text(node n) const {
    return items_->textOf(n);
}

std::span<const treeViewControl::part::node> treeViewControl::part::children(node n) const {
    return items_->childrenOf(n);
}

treeViewControl::item treeViewControl::getItem(itemId id) const {
    // Goes through nodeToRead, so id 0 raises here as in getPart.
    const treeItemModel::values v = items().valuesOf(nodeToRead(items(), id));
    return item{v.text, flagsOf(v), v.bitmap, v.selectedBitmap};
}

void treeViewControl::setItem(itemId id, const item& values) {
    detail::treeItemView* v = view();
    treeItemModel& model = items();
    // nodeOf accepts an item carrying id 0, unlike the readers.
    const treeItemModel::node n = nodeOf(model, id);
    const bool expandedNow = has(values.flags, expanded);
    model.set(n, {values.text, values.bitmap, values.selectedBitmap, has(values.flags, bold),
                  expandedNow});
    // Only an item with children shows the state; a childless one just keeps the flag.
    if (model.childrenOf(n).empty())
        return;
    // The item and its children must be announced first, or indexOf would give the view an index
    // it does not know.
    v->catchUp();
    const QModelIndex index = model.indexOf(n);
    // When the view already shows the wanted state, nothing is emitted.
    if (v->isExpanded(index) == expandedNow)
        return;
    // Raising quiet makes expandChanged skip the listeners for this change.
    ++v->quiet;
    if (expandedNow)
        v->expand(index);
    else
        v->collapse(index);
    --v->quiet;
}

} // namespace platform
