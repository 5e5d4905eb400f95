#pragma once
// The rules and unifier tables: their fixed columns and properties, their loads from RULES and
// UNIFIER, and their emptying.

#include "platform/ui/tableedControl.h"
#include "platform/ui/treeViewControl.h"
#include "treeForm/rowStore.h"

#include <vector>

namespace treeFormCore {

std::vector<platform::tableedControl::tableedit_column> ruleTableColumns();
std::vector<platform::tableedControl::tableedit_column> unifierTableColumns();
// The properties both tables take: read-only displays whose callback is the table's own.
std::vector<platform::tableedControl::tableedit_property>
tableProperties(platform::tableedControl& table);

// Runs the RULES query into the row store and loads the rules table from it. Not connected:
// the table keeps what it shows.
void initRuleTable(rowStore& rowdata, platform::tableedControl& rules);
// Runs the UNIFIER query into the row store and loads the unifier table from it, with the
// terms of the nodes it names read from the tree. Not connected: the table keeps what it shows.
void initUnifierTable(rowStore& rowdata, platform::tableedControl& unifier,
                      const platform::treeViewControl& tree);

// The table with its columns and no rows.
void emptyRuleTable(platform::tableedControl& rules);
void emptyUnifierTable(platform::tableedControl& unifier);

} // namespace treeFormCore
