#pragma once
// The three check commands: each clears what its result replaces, runs its procedure, builds the
// tree and reloads its tables. Not connected: the command ends quietly after the echo.

#include "platform/ui/editorControl.h"
#include "platform/ui/tableedControl.h"
#include "platform/ui/treeViewControl.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace treeFormCore {

// The one form that a command works on: its controls, its flag for another pass, and its own
// operations that run the statements, build the tree and load the tables.
struct commandParts {
    int& ppp;
    platform::treeViewControl& treeview;
    platform::editorControl& formula;
    platform::tableedControl& rules;
    platform::tableedControl& unifier;
    std::function<bool(int clearingMode, const QString& text, const QStringList& columnNames,
                       int storingMode)>
        tableSelect;
    std::function<void(int mode)> rtr;
    std::function<void()> initRuleTable;
    std::function<void()> initUnifierTable;
};

// "CHECK RULES1": empties both tables and the tree, then calls CHECK_RULES1_MAIN with the
// formula and builds the tree.
void checkRules(const commandParts& form);
// "APPLY RULE": empties the tree, calls APPLY_RULE_ONE, builds the tree and reloads the rules.
void applyRule(const commandParts& form);
// "CHECK AXIOM": empties the tree, calls CHECK_AX, builds the tree and reloads the rules and
// then the unifier table.
void checkAxiom(const commandParts& form);

} // namespace treeFormCore
