// The three buttons: each clears what its result replaces, runs its procedure, builds the tree
// and reloads its tables. Not connected: the click ends quietly after the echo.

#include "treeForm/statementTexts.h"
#include "treeForm/treeForm.h"

namespace {
const QStringList procedureColumnNames{QStringLiteral("UPGE")};
}

platform::button::actionResponse treeForm::onPushButtonClick(button* /*source*/) {
    tableed_ctl->initTableEd(tableProperties(*tableed_ctl), ruleTableColumns(), {});
    tableed1_ctl->initTableEd(tableProperties(*tableed1_ctl), unifierTableColumns(), {});
    treeview_ctl->deleteAllItems();
    const QString formula = formula_ctl->getEntireText();
    if (!tableSelect(0, treeFormParts::checkRulesCall(formula), procedureColumnNames, 0))
        return button::defaultaction;
    ppp = 0;
    rtr(1);
    return button::defaultaction;
}

platform::button::actionResponse treeForm::onApplyRulesClick(button* /*source*/) {
    treeview_ctl->deleteAllItems();
    if (!tableSelect(0, treeFormParts::applyRuleCall, procedureColumnNames, 0))
        return button::defaultaction;
    ppp = 0;
    rtr(1);
    initRuleTable();
    return button::defaultaction;
}

platform::button::actionResponse treeForm::onApplyRuleClick(button* /*source*/) {
    treeview_ctl->deleteAllItems();
    if (!tableSelect(0, treeFormParts::checkAxiomCall, procedureColumnNames, 0))
        return button::defaultaction;
    ppp = 0;
    rtr(1);
    initRuleTable();
    initUnifierTable();
    return button::defaultaction;
}
