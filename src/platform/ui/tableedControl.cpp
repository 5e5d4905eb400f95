/*
 * Builds a QTableWidget from property, column and row lists in one pass. Column properties are
 * folded into settings, the table is cleared and refilled with updates off, and each cell gets its
 * editability and alignment from its column. The properties are kept so that each cell activation
 * runs every callback handler they hold, in order, inside one events::dispatch.
 */
#include "tableedControl.h"

#include <QHeaderView>
#include <QTableWidget>

namespace platform {
namespace {

struct columnSettings {
    QString title;
    std::optional<int> width;
    bool readonly = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Merges the lambdas into one visitor, so std::visit calls the one that matches the property's
// type.
template <class... F> struct overloaded : F... { using F::operator()...; };

Qt::Alignment qtAlignment(horAlignment a) {
    switch (a) {
    case grid_right_align:
        return Qt::AlignRight | Qt::AlignVCenter;
    case grid_center:
        return Qt::AlignCenter;
    case grid_left_align:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A column without properties gets an empty title, no set width, editable cells and left
// alignment.
columnSettings settingsOf(const tableedControl::tableedit_column& column) {
    columnSettings settings;
    // Properties apply in order, so with two titles the second wins; only readonly 1 makes the
    // cells read-only, and readonly 2 leaves them editable.
    for (const auto& property : column.properties)
        std::visit(overloaded{
                       [&](const tableedControl::title& p) { settings.title = p.text; },
                       [&](const tableedControl::width& p) { settings.width = p.units; },
                       [&](const tableedControl::readonly& p) { settings.readonly = p.value == 1; },
                       [&](const tableedControl::alignment& p) {
                           settings.alignment = qtAlignment(p.value);
                       },
                   },
                   property);
    return settings;
}

} // namespace

tableedControl::tableedControl(window* container) : controlSupport(container, new QTableWidget) {
    QTableWidget* table = tableWidget();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Connected with the table as context, so the handler goes away with the widget.
    QObject::connect(table, &QTableWidget::cellActivated, table, [this](int row, int column) {
        // A handler may load the table again: call copies.
        std::vector<tableCallback> handlers;
        // Handlers are taken from the stored properties in their order; a callback with an empty
        // handler is skipped.
        for (const auto& property : properties_)
            if (const auto* cb = std::get_if<callback>(&property); cb && cb->handler)
                handlers.push_back(cb->handler);
        // One activation, one dispatch: a failing handler ends it.
        events::dispatch([&] {
            for (const auto& handler : handlers)
                handler(tableEvent{row, column});
        });
    });
}

QTableWidget* tableedControl::tableWidget() const {
    return static_cast<QTableWidget*>(getVpiWindow());
}

void tableedControl::initTableEd(const std::vector<tableedit_property>& properties,
                                 const std::vector<tableedit_column>& columns,
                                 const std::vector<row>& rows) {
    QTableWidget* table = tableWidget();
    // Stored before filling; from here on the activation handler reads its callbacks from these.
    properties_ = properties;

    bool rowNumbers = false;
    // The last rowselector decides: grid_number shows the row header, and any other style hides
    // it.
    for (const auto& property : properties_)
        if (const auto* selector = std::get_if<rowselector>(&property))
            rowNumbers = selector->style == grid_number;

    std::vector<columnSettings> layout;
    layout.reserve(columns.size());
    for (const auto& column : columns)
        layout.push_back(settingsOf(column));

    // Filled hidden from the screen, so that the table never shows part of its content.
    table->setUpdatesEnabled(false);
    // clear drops the header items and cells, and the row count of 0 drops the rows, so nothing of
    // the previous content survives.
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(static_cast<int>(layout.size()));
    table->verticalHeader()->setVisible(rowNumbers);

    for (int c = 0; c < static_cast<int>(layout.size()); ++c) {
        const columnSettings& settings = layout[c];
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(settings.title));
        // Width 0 hides the column; its cells keep their texts. Widths are in pixels, so that
        // the columns of a table fit the table's own width in dialog units.
        table->setColumnHidden(c, settings.width == 0);
        // A width that is unset or negative leaves the column's current width unchanged.
        if (settings.width && *settings.width > 0)
            table->setColumnWidth(c, *settings.width);
    }

    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const row& cells = rows[r];
        // Cells beyond the column count are dropped; a short row leaves its last cells without
        // items, and those read back as empty text.
        const int n = std::min(static_cast<int>(cells.size()), static_cast<int>(layout.size()));
        for (int c = 0; c < n; ++c) {
            auto* item = new QTableWidgetItem(cells[c].text);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (!layout[c].readonly)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            item->setTextAlignment(layout[c].alignment);
            table->setItem(r, c, item);
        }
    }
    // Repaints once, with the whole content in place.
    table->setUpdatesEnabled(true);
}

void tableedControl::tab_Callback(const tableEvent&) {}

int tableedControl::columnCount() const {
    return tableWidget()->columnCount();
}
int tableedControl::rowCount() const {
    return tableWidget()->rowCount();
}

QString tableedControl::columnTitle(int column) const {
    const QTableWidgetItem* item = tableWidget()->horizontalHeaderItem(column);
    // A column without a header item gives an empty string.
    return item ? item->text() : QString();
}

QString tableedControl::cellText(int row, int column) const {
    const QTableWidgetItem* item = tableWidget()->item(row, column);
    return item ? item->text() : QString();
}

bool tableedControl::isColumnHidden(int column) const {
    return tableWidget()->isColumnHidden(column);
}

} // namespace platform
