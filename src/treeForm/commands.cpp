/*
 * The three commands share buildTreeFrom, which runs a procedure call through the form's
 * tableSelect and, when that succeeds, resets ppp and builds the tree with rtr(1). Each command
 * clears its targets before the call and reloads tables only after a successful call.
 */
#include "commands.h"

#include "treeForm/statementTexts.h"
#include "treeForm/tables.h"

namespace treeFormCore {
namespace {

// Runs a procedure and builds the tree from its rows; false when not connected.
bool buildTreeFrom(const commandParts& form, const QString& procedureCall) {
    if (!form.tableSelect(0, procedureCall, {QStringLiteral("UPGE")}, 0))
        return false;
    form.ppp = 0;
    form.rtr(1);
    return true;
}

} // namespace

void checkRules(const commandParts& form) {
    emptyRuleTable(form.rules);
    emptyUnifierTable(form.unifier);
    form.treeview.deleteAllItems();
    const QString formula = form.formula.getEntireText();
    // The result is not checked: when not connected, the already emptied tables and tree stay
    // empty.
    buildTreeFrom(form, checkRulesCall(formula));
}

void applyRule(const commandParts& form) {
    form.treeview.deleteAllItems();
    if (buildTreeFrom(form, applyRuleCall))
        form.initRuleTable();
}

void checkAxiom(const commandParts& form) {
    form.treeview.deleteAllItems();
    if (buildTreeFrom(form, checkAxiomCall)) {
        form.initRuleTable();
        form.initUnifierTable();
    }
}

} // namespace treeFormCore
