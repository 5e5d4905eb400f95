#include "treeItemView.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace platform::detail {

namespace {

// Texts up to this length are drawn whole.
constexpr qsizetype shortText = 256;

QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// Qt lays the scroll bars out afresh whenever the rows change (at once, and again once their
// range has changed) and raises each bar's container above its siblings. With both bars shown
// each raise reorders the two, so both bars and the frame around them would be repainted on
// every fold. While held they are not; after, they are repainted if they moved or showed.
class scrollBarsHeld {
public:
    explicit scrollBarsHeld(QAbstractScrollArea& area) {
        for (QScrollBar* bar : {area.horizontalScrollBar(), area.verticalScrollBar()}) {
            QWidget* container = bar->parentWidget();
            if (!container || container == &area ||
                container->testAttribute(Qt::WA_UpdatesDisabled))
                continue;
            held_.push_back({container, container->geometry(), container->isVisible()});
            // The attribute alone: setUpdatesEnabled would repaint the whole container after.
            container->setAttribute(Qt::WA_UpdatesDisabled, true);
        }
    }
    ~scrollBarsHeld() {
        for (const held& h : held_) {
            h.container->setAttribute(Qt::WA_UpdatesDisabled, false);
            if (h.container->geometry() != h.geometry || h.container->isVisible() != h.visible)
                h.container->update();
        }
    }
    scrollBarsHeld(const scrollBarsHeld&) = delete;
    scrollBarsHeld& operator=(const scrollBarsHeld&) = delete;

private:
    struct held {
        QWidget* container;
        QRect geometry;
        bool visible;
    };
    std::vector<held> held_;
};

} // namespace

void visibleTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Cut where the style would elide on the right or cut off: not where it keeps the end.
    const bool endUnseen =
        opt.textElideMode == Qt::ElideRight || opt.textElideMode == Qt::ElideNone;
    if (opt.text.size() > shortText && endUnseen) {
        // A beginning that reaches past the cell, or past the viewport's right edge, looks the
        // same on screen once the style has drawn it, elided or not.
        int visibleRight = opt.rect.right();
        if (const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget))
            visibleRight = std::min(visibleRight, view->viewport()->width());
        const int room = std::max(0, visibleRight - opt.rect.left());
        const QFontMetrics metrics(opt.font);
        qsizetype length =
            std::max<qsizetype>(shortText, room / std::max(1, metrics.averageCharWidth()) + 16);
        while (length < opt.text.size() && metrics.horizontalAdvance(opt.text, int(length)) <= room)
            length *= 2;
        if (length < opt.text.size())
            opt.text.truncate(length);
    }
    styleOf(opt)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

QSize visibleTextDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.text.size() > measuredLength)
        opt.text.truncate(measuredLength);
    return styleOf(opt)->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
}

treeItemView::treeItemView() : items_(new treeItemModel) {
    items_->setParent(this);
    setModel(items_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setItemDelegate(new visibleTextDelegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    // Deep items lie far to the right.
    header()->setMaximumSectionSize(std::numeric_limits<int>::max() / 4);
    connect(items_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                for (int row = from.row(); row <= to.row(); ++row)
                    widths_.remove(from.siblingAtRow(row).internalId());
            });
    connect(items_, &QAbstractItemModel::modelReset, this, [this] { widths_.clear(); });
}

void treeItemView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        widths_.clear();
    QTreeView::changeEvent(e);
}

int treeItemView::contentWidth(const QModelIndex& index) {
    const auto known = widths_.constFind(index.internalId());
    if (known != widths_.constEnd())
        return *known;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int width = itemDelegate()->sizeHint(option, index).width();
    widths_.insert(index.internalId(), width);
    return width;
}

bool treeItemView::event(QEvent* e) {
    catchUp();
    // Queued calls include Qt's own showing or hiding of the scroll bars, which lays them out.
    if (e->type() == QEvent::MetaCall) {
        const scrollBarsHeld held(*this);
        return QTreeView::event(e);
    }
    return QTreeView::event(e);
}

bool treeItemView::viewportEvent(QEvent* e) {
    catchUp();
    if (e->type() == QEvent::Paint)
        fitColumn();
    return QTreeView::viewportEvent(e);
}

void treeItemView::updateGeometries() {
    const scrollBarsHeld held(*this);
    QTreeView::updateGeometries();
}

void treeItemView::catchUp() {
    if (!items_ || !items_->pending())
        return;
    const std::vector<treeItemModel::node> toExpand = items_->announce();
    if (toExpand.empty())
        return;
    ++quiet;
    // With a layout pending the view only records each expansion; the rows are laid out once.
    scheduleDelayedItemsLayout();
    for (treeItemModel::node n : toExpand)
        expand(items_->indexOf(n));
    --quiet;
}

void treeItemView::fitColumn() {
    if (!model() || header()->count() == 0)
        return;
    // The rows on screen, counted as if no horizontal scroll bar took room: whether it shows
    // must not change which rows decide the width.
    QScrollBar* sideways = horizontalScrollBar();
    const int height = viewport()->height() + (sideways->isVisible() ? sideways->height() : 0);
    int needed = viewport()->width();
    for (QModelIndex i = indexAt(QPoint(0, 0)); i.isValid(); i = indexBelow(i)) {
        const QRect r = visualRect(i);
        if (r.top() >= height)
            break;
        needed = std::max(needed, r.left() + horizontalOffset() + contentWidth(i));
    }
    if (needed != header()->sectionSize(0)) {
        header()->resizeSection(0, needed);
        updateGeometries();
    }
}

void treeItemView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    catchUp();
    QTreeView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // The rows now on screen set the width; a scroll bar that comes or goes with it changes the
    // height, so the row is brought into view once more.
    fitColumn();
    QTreeView::scrollTo(index, hint);
    // Qt scrolls a column wider than the view to its left edge; bring the item's branch sign,
    // picture and the beginning of its text into view instead.
    const QRect r = visualRect(index);
    const int itemStart = r.left() - indentation();
    const int textRoom = std::min(viewport()->width() - indentation(), contentWidth(index));
    if (itemStart < 0 || r.left() + textRoom > viewport()->width())
        horizontalScrollBar()->setValue(itemStart + horizontalOffset());
}

} // namespace platform::detail
