/*
 * Turns what a user can read off the program's windows into JSON for the report. form() finds a
 * proof tree form's editor, tree and tables through the windows helpers, then hands the tree to
 * tree() and each table to table(). dialog() collects a dialog's visible labels, text boxes and
 * buttons, ordering each kind by where it sits on screen with inReadingOrder. A missing tree,
 * model, table or editor gives empty values rather than an error, so a half-built form can still
 * be reported.
 */
#include "observe.h"

#include "windows.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeView>

#include <algorithm>

namespace e2eDriver::observe {
namespace {

// Walks column 0 depth first, so each item is followed at once by all its descendants at depth +
// 1, which is the order the view shows them. "expanded" comes from the view and "bold" from the
// item's font role; an item with no font data gives a default font, which is not bold.
void addItems(QJsonArray& items, const QTreeView* view, const QModelIndex& parent, int depth) {
    const QAbstractItemModel* model = view->model();
    for (int i = 0; i < model->rowCount(parent); ++i) {
        const QModelIndex item = model->index(i, 0, parent);
        items.append(
            QJsonObject{{QStringLiteral("depth"), depth},
                        {QStringLiteral("text"), item.data().toString()},
                        {QStringLiteral("expanded"), view->isExpanded(item)},
                        {QStringLiteral("bold"), item.data(Qt::FontRole).value<QFont>().bold()}});
        addItems(items, view, item, depth + 1);
    }
}

// Widgets of a kind inside a window, top to bottom, then left to right.
template <typename W> QList<W*> inReadingOrder(QWidget* window) {
    // Hidden widgets are left out, since a user cannot read them.
    QList<W*> widgets;
    for (W* w : window->findChildren<W*>())
        if (w->isVisible())
            widgets << w;
    // Positions are taken relative to the window so that nested widgets compare fairly. A label at
    // y 20, x 200 comes before one at y 40, x 10. The sort is stable, so widgets at the same point
    // keep findChildren order.
    std::stable_sort(widgets.begin(), widgets.end(), [window](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(window, QPoint()), pb = b->mapTo(window, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return widgets;
}

} // namespace

QJsonArray tree(const QTreeView* tree) {
    QJsonArray items;
    if (tree && tree->model())
        addItems(items, tree, QModelIndex(), 0);
    return items;
}

// A column without a header item gets an empty title, and an empty cell gets an empty string, so
// every row has exactly columnCount entries.
QJsonObject table(const QTableWidget* table) {
    QJsonArray columns;
    QJsonArray rows;
    if (table) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* header = table->horizontalHeaderItem(c);
            columns.append(
                QJsonObject{{QStringLiteral("title"), header ? header->text() : QString()},
                            {QStringLiteral("hidden"), table->isColumnHidden(c)}});
        }
        for (int r = 0; r < table->rowCount(); ++r) {
            QJsonArray cells;
            for (int c = 0; c < table->columnCount(); ++c) {
                const QTableWidgetItem* cell = table->item(r, c);
                cells.append(cell ? cell->text() : QString());
            }
            rows.append(cells);
        }
    }
    return {{QStringLiteral("columns"), columns}, {QStringLiteral("rows"), rows}};
}

QJsonObject form(QWidget* form) {
    QJsonArray tables;
    // tablesOf returns the tables top to bottom, so "tables" keeps the on-screen order.
    for (const QTableWidget* t : windows::tablesOf(form))
        tables.append(table(t));
    const QPlainTextEdit* editor = windows::editorOf(form);
    return {{QStringLiteral("formula"), editor ? editor->toPlainText() : QString()},
            {QStringLiteral("tree"), tree(windows::treeOf(form))},
            {QStringLiteral("tables"), tables}};
}

QJsonObject dialog(QWidget* dialog) {
    QJsonArray labels, texts, buttons;
    // Labels with no text are skipped, so only readable captions appear.
    for (const QLabel* l : inReadingOrder<QLabel>(dialog))
        if (!l->text().isEmpty())
            labels.append(l->text());
    for (const QPlainTextEdit* t : inReadingOrder<QPlainTextEdit>(dialog))
        texts.append(t->toPlainText());
    for (const QAbstractButton* b : inReadingOrder<QAbstractButton>(dialog))
        buttons.append(b->text());
    return {{QStringLiteral("title"), dialog->windowTitle()},
            {QStringLiteral("labels"), labels},
            {QStringLiteral("texts"), texts},
            {QStringLiteral("buttons"), buttons}};
}

} // namespace e2eDriver::observe
