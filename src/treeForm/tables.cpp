// The rules and unifier tables: fixed columns, and loads from RULES and UNIFIER.

#include "treeForm/statementTexts.h"
#include "treeForm/tableRows.h"
#include "treeForm/treeForm.h"

using platform::tableedControl;

namespace {

tableedControl::tableedit_column column(const char* title, int width, platform::horAlignment a) {
    return tableedControl::column({tableedControl::title{QString::fromUtf8(title)},
                                   tableedControl::width{width}, tableedControl::readonly{1},
                                   tableedControl::alignment{a}});
}

const QStringList tableColumnNames{QStringLiteral("RL")};

} // namespace

std::vector<tableedControl::tableedit_column> treeForm::ruleTableColumns() {
    return {column("NUM", 50, platform::grid_center), column("RULE", 50, platform::grid_left_align),
            column("SIDE", 50, platform::grid_right_align)};
}

std::vector<tableedControl::tableedit_column> treeForm::unifierTableColumns() {
    return {column("REF1", 0, platform::grid_center), column("VAR1", 100, platform::grid_center),
            column(" ", 50, platform::grid_center), column("REF2", 0, platform::grid_right_align),
            column("TERM", 100, platform::grid_center)};
}

std::vector<tableedControl::tableedit_property> treeForm::tableProperties(tableed& table) {
    return {tableedControl::callback{
                [&table](const tableedControl::tableEvent& e) { table.tab_Callback(e); }},
            tableedControl::insert_rows{0}, tableedControl::delete_rows{0},
            tableedControl::rowselector{platform::grid_nothing, 10, 1}};
}

void treeForm::initRuleTable() {
    if (!tableSelect(0, treeFormCore::rulesQuery, tableColumnNames, 0))
        return;
    tableed_ctl->initTableEd(tableProperties(*tableed_ctl), ruleTableColumns(),
                             treeFormCore::ruleTableRows(rowdata));
}

void treeForm::initUnifierTable() {
    if (!tableSelect(0, treeFormCore::unifierQuery, tableColumnNames, 0))
        return;
    tableed1_ctl->initTableEd(tableProperties(*tableed1_ctl), unifierTableColumns(),
                              treeFormCore::unifierTableRows(rowdata, *treeview_ctl));
}
