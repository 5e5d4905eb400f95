/*
 * Builds the form's window and controls and hands every operation to the treeFormCore parts, each
 * made fresh over the form's own state. The row store carries query rows from queryRunner to
 * treeBuilder and to the table loads. The label store is filled by treeBuilder and read by
 * itemLabels on expand, and ppp is set by the builder. The three button responders pass parts() to
 * checkRules, applyRule and checkAxiom. That bundle holds the form's state and controls, with
 * callbacks back into this form.
 */
#include "treeForm.h"

#include "treeForm/itemLabels.h"
#include "treeForm/queryRunner.h"
#include "treeForm/tables.h"
#include "treeForm/treeBuilder.h"
#include "treeForm/treeViewTarget.h"
#include "treeForm/valueText.h"

using platform::frameButton;

treeForm::classInfoResult treeForm::classInfo() {
    return {QStringLiteral("treeForm/treeForm"), QString()};
}

treeForm* treeForm::display(platform::window* parent) {
    // Owned by its widget: it goes when the user closes it or when the parent goes.
    auto* form = new treeForm(parent);
    form->show();
    return form;
}

treeForm::treeForm(platform::window* parent) : formWindow(parent) {
    // generatedInitialize creates treeview_ctl, so it must run before the expand listener is added
    // to it.
    generatedInitialize();
    treeview_ctl->addExpandEndListener(
        [this](platform::treeViewControl* source, itemId id, bool expandedNow) {
            onExpand(source, id, expandedNow);
        });
}

void treeForm::generatedOnShow(platform::window*, std::intptr_t) {}

void treeForm::onShow(platform::window*, std::intptr_t) {}

void treeForm::generatedInitialize() {
    // The layout puts the formula editor along the top and the tree on the left under it. The
    // rules table sits over the unifier table on the right, and the three buttons form a row at y
    // 266.
    setFont(platform::fontCreateByName(QStringLiteral("Times New Roman"), 12));
    setText(QStringLiteral("treeForm"));
    setRect({50, 40, 446, 324});
    setDecoration(platform::titlebar(
        {frameButton::closebutton, frameButton::maximizebutton, frameButton::minimizebutton}));
    setBorder(platform::border::sizeborder);
    // The form starts invisible; display makes it visible with show.
    setState({platform::windowState::clipChildren, platform::windowState::invisible});
    menuSet(platform::nomenu);
    addShowListener([this](platform::window* s, std::intptr_t d) { generatedOnShow(s, d); });
    addShowListener([this](platform::window* s, std::intptr_t d) { onShow(s, d); });

    treeview_ctl = new platform::treeViewControl(this);
    treeview_ctl->setPosition(2, 30);
    treeview_ctl->setSize(200, 234);

    pushbutton_ctl = new button(this);
    pushbutton_ctl->setText(QStringLiteral("CHECK RULES1"));
    pushbutton_ctl->setPosition(2, 266);
    pushbutton_ctl->setClickResponder([this](button* b) { return onPushButtonClick(b); });

    formula_ctl = new platform::editorControl(this);
    formula_ctl->setPosition(2, 2);
    formula_ctl->setSize(392, 26);

    applyrules_ctl = new button(this);
    applyrules_ctl->setText(QStringLiteral("APPLY RULE"));
    applyrules_ctl->setPosition(60, 266);
    applyrules_ctl->setClickResponder([this](button* b) { return onApplyRulesClick(b); });

    tableed_ctl = new tableed(this);
    tableed_ctl->setPosition(204, 30);
    tableed_ctl->setSize(190, 118);

    checkaxx_ctl = new button(this);
    checkaxx_ctl->setText(QStringLiteral("CHECK AXIOM"));
    checkaxx_ctl->setPosition(118, 266);
    // The CHECK AXIOM button's responder is onApplyRuleClick, which runs checkAxiom.
    checkaxx_ctl->setClickResponder([this](button* b) { return onApplyRuleClick(b); });

    tableed1_ctl = new tableed(this);
    tableed1_ctl->setPosition(204, 150);
    tableed1_ctl->setSize(190, 114);
}

QString treeForm::valueStr(const platform::value& v) {
    return treeFormCore::valueStr(v);
}

bool treeForm::tableSelect(int clearingMode, const QString& text, const QStringList& columnNames,
                           int storingMode) {
    // Every call makes a new runner; the rows it stores stay in rowdata on the form.
    return treeFormCore::queryRunner(rowdata).tableSelect(clearingMode, text, columnNames,
                                                          storingMode);
}

void treeForm::rtr(int mode) {
    treeFormCore::treeViewTarget target(*treeview_ctl);
    // The builder holds rowdata, itemname and ppp by reference. So placed rows leave the form's
    // store, and their labels and the final ppp land on the form.
    treeFormCore::treeBuilder(target, rowdata, itemname, ppp).rtr(mode);
}

void treeForm::onExpand(platform::treeViewControl* source, itemId id, bool expandedNow) {
    // The labels put back here are the ones rtr recorded in itemname.
    treeFormCore::itemLabels(*treeview_ctl, itemname).onExpand(source, id, expandedNow);
}

std::optional<QString> treeForm::itemStatusName(itemId id, bool expandedNow) const {
    return treeFormCore::itemLabels(*treeview_ctl, itemname).itemStatusName(id, expandedNow);
}

QString treeForm::treeStrNew(const tree& subtree, const QString& given) {
    return treeFormCore::itemLabels::treeStrNew(subtree, given);
}

void treeForm::initRuleTable() {
    treeFormCore::initRuleTable(rowdata, *tableed_ctl);
}

void treeForm::initUnifierTable() {
    // Unifier rows name tree items, so this load needs the tree built; an id not in it raises.
    treeFormCore::initUnifierTable(rowdata, *tableed1_ctl, *treeview_ctl);
}

std::vector<platform::tableedControl::tableedit_column> treeForm::ruleTableColumns() {
    return treeFormCore::ruleTableColumns();
}

std::vector<platform::tableedControl::tableedit_column> treeForm::unifierTableColumns() {
    return treeFormCore::unifierTableColumns();
}

std::vector<platform::tableedControl::tableedit_property>
treeForm::tableProperties(tableed& table) {
    return treeFormCore::tableProperties(table);
}

treeFormCore::commandParts treeForm::parts() {
    // The callbacks capture this, so the bundle is only good while the form lives.
    return {ppp,
            *treeview_ctl,
            *formula_ctl,
            *tableed_ctl,
            *tableed1_ctl,
            [this](int clearingMode, const QString& text, const QStringList& columnNames,
                   int storingMode) {
                return tableSelect(clearingMode, text, columnNames, storingMode);
            },
            [this](int mode) { rtr(mode); },
            [this] { initRuleTable(); },
            [this] { initUnifierTable(); }};
}

platform::button::actionResponse treeForm::onPushButtonClick(button* /*source*/) {
    treeFormCore::checkRules(parts());
    return button::defaultaction;
}

platform::button::actionResponse treeForm::onApplyRulesClick(button* /*source*/) {
    treeFormCore::applyRule(parts());
    return button::defaultaction;
}

platform::button::actionResponse treeForm::onApplyRuleClick(button* /*source*/) {
    treeFormCore::checkAxiom(parts());
    return button::defaultaction;
}
