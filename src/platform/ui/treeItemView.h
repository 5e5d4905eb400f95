#pragma once
// The tree view of a treeViewControl: one column, as wide as the rows on screen need, so that
// an item however deep can be scrolled to sideways and read. Long texts are cut only where they
// are drawn and measured; the items keep their whole texts.

#include "platform/ui/treeItemModel.h"

#include <QStyledItemDelegate>
#include <QTreeView>

namespace platform::detail {

// Draws and measures an item with only as much of its text as can be seen.
class visibleTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Texts longer than this are measured by their beginning alone.
    static constexpr qsizetype measuredLength = 4096;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class treeItemView : public QTreeView {
public:
    treeItemView();

    treeItemModel& items() const { return *items_; }
    // Shows the items appended since the last time, expanded as flagged. Runs before the view
    // handles any event, and may be called at any time.
    void catchUp();
    // Above zero while the view is changed by the program, not by the user.
    int quiet = 0;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void updateGeometries() override;

private:
    // Sets the column to the width the rows on screen need, at least the viewport's.
    void fitColumn();
    // The width an item's picture and text take, measured once until they change.
    int contentWidth(const QModelIndex& index);

    treeItemModel* items_;
    QHash<quintptr, int> widths_;
};

} // namespace platform::detail
