#pragma once
// A table of text cells whose properties, columns and rows are replaced in one call. Rows are
// never inserted or deleted by the user and have no row numbers.

#include "platform/ui/controlSupport.h"

#include <variant>
#include <vector>

class QTableWidget;

namespace platform {

enum horAlignment { grid_left_align, grid_right_align, grid_center };
enum rowSelector { grid_nothing, grid_number };

class tableedControl : public controlSupport {
public:
    // Column properties. A width is in the container's horizontal dialog units; width 0 hides
    // the column but keeps its cells. readonly 1 makes the cells read-only.
    struct title {
        QString text;
    };
    struct width {
        int units;
    };
    struct readonly {
        int value;
    };
    struct alignment {
        horAlignment value;
    };
    using tableedit_columnproperty = std::variant<title, width, readonly, alignment>;
    struct tableedit_column {
        std::vector<tableedit_columnproperty> properties;
    };
    static tableedit_column column(std::vector<tableedit_columnproperty> properties) {
        return {std::move(properties)};
    }

    // Table events reach the callback: a cell activated by the user (double click, Enter).
    struct tableEvent {
        int row;
        int column;
    };
    using tableCallback = std::function<void(const tableEvent&)>;

    // Table properties. insert_rows and delete_rows 1 would offer row insertion and deletion,
    // which this table never offers; rowselector grid_number shows a row header; its two
    // numbers are kept as given.
    struct callback {
        tableCallback handler;
    };
    struct insert_rows {
        int value;
    };
    struct delete_rows {
        int value;
    };
    struct rowselector {
        rowSelector style;
        int first;
        int second;
    };
    using tableedit_property = std::variant<callback, insert_rows, delete_rows, rowselector>;

    // A cell: text only.
    struct tableedit_celldata {
        QString text;
    };
    static tableedit_celldata s(QString text) { return {std::move(text)}; }
    using row = std::vector<tableedit_celldata>;

    explicit tableedControl(window* container);

    // Replaces properties, columns and rows; what the table held before is dropped.
    void initTableEd(const std::vector<tableedit_property>& properties,
                     const std::vector<tableedit_column>& columns, const std::vector<row>& rows);

    // The control's own event handler; does nothing with the events of a read-only table.
    void tab_Callback(const tableEvent& event);

    // What the table holds now, for tests.
    int columnCount() const;
    int rowCount() const;
    QString columnTitle(int column) const;
    QString cellText(int row, int column) const;
    bool isColumnHidden(int column) const;
    QTableWidget* tableWidget() const;

private:
    std::vector<tableedit_property> properties_;
};

} // namespace platform
