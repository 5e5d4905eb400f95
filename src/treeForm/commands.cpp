#include "commands.h"

#include "treeForm/queryRunner.h"
#include "treeForm/statementTexts.h"
#include "treeForm/tables.h"
#include "treeForm/treeBuilder.h"
#include "treeForm/treeViewTarget.h"

namespace treeFormCore {
namespace {

// Runs a procedure and builds the tree from its rows; false when not connected.
bool buildTreeFrom(const commandParts& form, const QString& procedureCall) {
    if (!queryRunner(form.rowdata).tableSelect(0, procedureCall, {QStringLiteral("UPGE")}, 0))
        return false;
    form.ppp = 0;
    treeViewTarget target(form.treeview);
    treeBuilder(target, form.rowdata, form.itemname, form.ppp).rtr(1);
    return true;
}

} // namespace

void checkRules(const commandParts& form) {
    emptyRuleTable(form.rules);
    emptyUnifierTable(form.unifier);
    form.treeview.deleteAllItems();
    const QString formula = form.formula.getEntireText();
    buildTreeFrom(form, checkRulesCall(formula));
}

void applyRule(const commandParts& form) {
    form.treeview.deleteAllItems();
    if (buildTreeFrom(form, applyRuleCall))
        initRuleTable(form.rowdata, form.rules);
}

void checkAxiom(const commandParts& form) {
    form.treeview.deleteAllItems();
    if (buildTreeFrom(form, checkAxiomCall)) {
        initRuleTable(form.rowdata, form.rules);
        initUnifierTable(form.rowdata, form.unifier, form.treeview);
    }
}

} // namespace treeFormCore
