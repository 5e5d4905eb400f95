#pragma once
// The proof tree form: a formula editor, the derivation tree, the rules and unifier tables and
// the three buttons that send the formula and the check commands to the database.

#include "platform/odbc/value.h"
#include "platform/ui/button.h"
#include "platform/ui/editorControl.h"
#include "platform/ui/formWindow.h"
#include "platform/ui/tableedControl.h"
#include "platform/ui/treeViewControl.h"
#include "treeForm/commands.h"
#include "treeForm/labelStore.h"
#include "treeForm/rowStore.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class treeForm : public platform::formWindow {
public:
    struct classInfoResult {
        QString className;
        QString classVersion;
    };
    // The class's name and version: part of the class, though nothing in the program asks.
    static classInfoResult classInfo();

    // Opens one more form on the parent and returns it on screen. The form belongs to its
    // window: it goes when the window is closed.
    static treeForm* display(platform::window* parent);

private:
    friend struct treeFormTestAccess;
    using tree = platform::treeViewControl::tree;
    using itemId = platform::treeViewControl::itemId;
    using button = platform::button;
    using tableed = platform::tableedControl;

    explicit treeForm(platform::window* parent); // new
    void generatedInitialize();
    void generatedOnShow(platform::window* source, std::intptr_t creationData);
    void onShow(platform::window* source, std::intptr_t creationData);

    // The form's operations, grouped by the part that holds their logic; each hands its work
    // over on this form's state. The platform calls the listeners and responders, and the
    // commands run through tableSelect, rtr and the two table loads. valueStr, itemStatusName,
    // treeStrNew and the column and property lists name steps that their parts take directly:
    // they are part of the class, though nothing in the program calls them.

    // Column value text: the stored text of a column value.
    static QString valueStr(const platform::value& v);

    // Query runner: false when not connected.
    bool tableSelect(int clearingMode, const QString& text, const QStringList& columnNames,
                     int storingMode);

    // Tree builder.
    void rtr(int mode);

    // Item labels.
    void onExpand(platform::treeViewControl* source, itemId id, bool expandedNow);
    std::optional<QString> itemStatusName(itemId id, bool expandedNow) const;
    static QString treeStrNew(const tree& subtree, const QString& given);

    // Tables.
    void initRuleTable();
    void initUnifierTable();
    static std::vector<tableed::tableedit_column> ruleTableColumns();
    static std::vector<tableed::tableedit_column> unifierTableColumns();
    static std::vector<tableed::tableedit_property> tableProperties(tableed& table);

    // Commands, the click responders of the three buttons.
    button::actionResponse onPushButtonClick(button* source);
    button::actionResponse onApplyRulesClick(button* source);
    button::actionResponse onApplyRuleClick(button* source);
    // This form's state as the commands work on it.
    treeFormCore::commandParts parts();

    int ppp = 0;
    treeFormCore::rowStore rowdata;
    treeFormCore::labelStore itemname;
    platform::treeViewControl* treeview_ctl = nullptr;
    button* pushbutton_ctl = nullptr;
    platform::editorControl* formula_ctl = nullptr;
    button* applyrules_ctl = nullptr;
    tableed* tableed_ctl = nullptr;
    button* checkaxx_ctl = nullptr;
    tableed* tableed1_ctl = nullptr;
};
