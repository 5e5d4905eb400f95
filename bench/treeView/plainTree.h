#pragma once
// The reference: a plain QTreeWidget fed the same rows, with the same labels, pictures and bold
// kinds, every item with children expanded.

#include "treeForm/rowStore.h"

#include <QTreeWidget>

namespace treeViewBench {

class plainTree {
public:
    // A top-level tree widget of the given font and size, shown.
    plainTree(const QFont& font, QSize size);

    // Items for rows that come parents first, as the builder would place them.
    void load(const treeFormCore::rowStore& rows);
    void clear();
    QTreeWidget& widget() { return widget_; }

private:
    QTreeWidget widget_;
    QIcon icon_;
    QFont bold_;
};

} // namespace treeViewBench
