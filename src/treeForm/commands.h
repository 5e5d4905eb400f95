#pragma once
// The three check commands: each clears what its result replaces, runs its procedure, builds the
// tree and reloads its tables. Not connected: the command ends quietly after the echo.

#include "platform/ui/editorControl.h"
#include "platform/ui/tableedControl.h"
#include "platform/ui/treeViewControl.h"
#include "treeForm/labelStore.h"
#include "treeForm/rowStore.h"

namespace treeFormCore {

// The one form's state that a command works on.
struct commandParts {
    int& ppp;
    rowStore& rowdata;
    labelStore& itemname;
    platform::treeViewControl& treeview;
    platform::editorControl& formula;
    platform::tableedControl& rules;
    platform::tableedControl& unifier;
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
