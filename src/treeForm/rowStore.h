#pragma once
// The rows a statement delivered, as texts: one list of column texts per row, in fetch order.

#include <QList>
#include <QStringList>

namespace treeFormCore {

using rowStore = QList<QStringList>;

} // namespace treeFormCore
