// The three buttons: each clears what its result replaces, runs its procedure, builds the tree
// and reloads its tables. Not connected: the click ends quietly after the echo.

#include "treeForm/statementTexts.h"
#include "treeForm/treeForm.h"

bool treeForm::buildTreeFrom(const QString& procedureCall) {
    if (!tableSelect(0, procedureCall, {QStringLiteral("UPGE")}, 0))
        return false;
    ppp = 0;
    rtr(1);
    return true;
}

platform::button::actionResponse treeForm::onPushButtonClick(button* /*source*/) {
    tableed_ctl->initTableEd(tableProperties(*tableed_ctl), ruleTableColumns(), {});
    tableed1_ctl->initTableEd(tableProperties(*tableed1_ctl), unifierTableColumns(), {});
    treeview_ctl->deleteAllItems();
    const QString formula = formula_ctl->getEntireText();
    buildTreeFrom(treeFormCore::checkRulesCall(formula));
    return button::defaultaction;
}

platform::button::actionResponse treeForm::onApplyRulesClick(button* /*source*/) {
    treeview_ctl->deleteAllItems();
    if (buildTreeFrom(treeFormCore::applyRuleCall))
        initRuleTable();
    return button::defaultaction;
}

platform::button::actionResponse treeForm::onApplyRuleClick(button* /*source*/) {
    treeview_ctl->deleteAllItems();
    if (buildTreeFrom(treeFormCore::checkAxiomCall)) {
        initRuleTable();
        initUnifierTable();
    }
    return button::defaultaction;
}
