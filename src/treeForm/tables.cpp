/*
 * Defines the fixed columns and shared properties of the rules and unifier tables and loads them.
 * Each load runs its query into the row store in clearing and storing mode 0. It then passes the
 * properties, the columns and the converted rows to initTableEd. The empty versions pass no rows.
 */
#include "tables.h"

#include "treeForm/queryRunner.h"
#include "treeForm/statementTexts.h"
#include "treeForm/tableRows.h"

namespace treeFormCore {

using platform::tableedControl;

namespace {

tableedControl::tableedit_column column(const char* title, int width, platform::horAlignment a) {
    // Every column is read-only; only the title, width and alignment differ.
    return tableedControl::column({tableedControl::title{QString::fromUtf8(title)},
                                   tableedControl::width{width}, tableedControl::readonly{1},
                                   tableedControl::alignment{a}});
}

const QStringList tableColumnNames{QStringLiteral("RL")};

} // namespace

std::vector<tableedControl::tableedit_column> ruleTableColumns() {
    return {column("NUM", 50, platform::grid_center), column("RULE", 50, platform::grid_left_align),
            column("SIDE", 50, platform::grid_right_align)};
}

std::vector<tableedControl::tableedit_column> unifierTableColumns() {
    // The five columns follow the five texts unifierTableRows makes for each row: A, B, the arrow,
    // C and the term.
    return {column("REF1", 0, platform::grid_center), column("VAR1", 100, platform::grid_center),
            column(" ", 50, platform::grid_center), column("REF2", 0, platform::grid_right_align),
            column("TERM", 100, platform::grid_center)};
}

std::vector<tableedControl::tableedit_property> tableProperties(tableedControl& table) {
    // The callback holds the table by reference and calls its own tab_Callback.
    return {tableedControl::callback{
                [&table](const tableedControl::tableEvent& e) { table.tab_Callback(e); }},
            tableedControl::insert_rows{0}, tableedControl::delete_rows{0},
            tableedControl::rowselector{platform::grid_nothing, 10, 1}};
}

void initRuleTable(rowStore& rowdata, tableedControl& rules) {
    // A false result, or an exception from the query, leaves the table unchanged, although mode 0
    // has already emptied the row store.
    if (!queryRunner(rowdata).tableSelect(0, rulesQuery, tableColumnNames, 0))
        return;
    rules.initTableEd(tableProperties(rules), ruleTableColumns(), ruleTableRows(rowdata));
}

void initUnifierTable(rowStore& rowdata, tableedControl& unifier,
                      const platform::treeViewControl& tree) {
    if (!queryRunner(rowdata).tableSelect(0, unifierQuery, tableColumnNames, 0))
        return;
    // An exception from unifierTableRows, raised for an id not in the tree, also leaves the table
    // as it was.
    unifier.initTableEd(tableProperties(unifier), unifierTableColumns(),
                        unifierTableRows(rowdata, tree));
}

void emptyRuleTable(tableedControl& rules) {
    rules.initTableEd(tableProperties(rules), ruleTableColumns(), {});
}

void emptyUnifierTable(tableedControl& unifier) {
    unifier.initTableEd(tableProperties(unifier), unifierTableColumns(), {});
}

} // namespace treeFormCore
