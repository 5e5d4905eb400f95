#pragma once
// What a user can read off a window, as JSON for the report.

#include <QJsonArray>
#include <QJsonObject>

class QTableWidget;
class QTreeView;
class QWidget;

namespace e2eDriver::observe {

// Every item in display order: {"depth", "text", "expanded", "bold"}; only an item with
// children is ever expanded.
QJsonArray tree(const QTreeView* tree);
// {"columns": [{"title", "hidden"}], "rows": [[cell texts]]}.
QJsonObject table(const QTableWidget* table);
// A proof tree form: {"formula", "tree", "tables"}.
QJsonObject form(QWidget* form);
// A dialog: {"title", "labels" (top to bottom), "texts" (text boxes), "buttons"}.
QJsonObject dialog(QWidget* dialog);

} // namespace e2eDriver::observe
