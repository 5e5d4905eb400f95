/*
 * Puts the project toolbar along the top of the given window with one call to the platform toolbar
 * builder: nine push buttons in four groups split by separators. Each button carries a menu
 * command id, a bitmap resource and a tooltip text, so a press reaches the same listener as the
 * menu item of that id. For example, id_file_new ends in the task window's onFileNew, which opens
 * a tree form.
 */
#include "projectToolbar.h"

#include "platform/shell/vpiToolbar.h"
#include "resources/resourceIdentifiers.h"

using namespace platform::vpiToolbar;
using namespace resourceIdentifiers;

projectToolbar::classInfoResult projectToolbar::classInfo() {
    return {QStringLiteral("TaskWindow/Toolbars/projectToolbar"), QString()};
}

void projectToolbar::create(QWidget* windowHandle) {
    platform::vpiToolbar::create(
        tb_top, windowHandle,
        {
            tb_ctrl{id_file_new, pushb, resid{idb_new}, QStringLiteral("New;New File"), 1, 1},
            tb_ctrl{id_file_open, pushb, resid{idb_open}, QStringLiteral("Open;Open File"), 1, 1},
            tb_ctrl{id_file_save, pushb, resid{idb_save}, QStringLiteral("Save;Save File"), 1, 1},
            separator,
            tb_ctrl{id_edit_undo, pushb, resid{idb_undo}, QStringLiteral("Undo;Undo"), 1, 1},
            tb_ctrl{id_edit_redo, pushb, resid{idb_redo}, QStringLiteral("Redo;Redo"), 1, 1},
            separator,
            tb_ctrl{id_edit_cut, pushb, resid{idb_cut}, QStringLiteral("Cut;Cut to Clipboard"), 1,
                    1},
            tb_ctrl{id_edit_copy, pushb, resid{idb_copy}, QStringLiteral("Copy;Copy to Clipboard"),
                    1, 1},
            tb_ctrl{id_edit_paste, pushb, resid{idb_paste},
                    QStringLiteral("Paste;Paste from Clipboard"), 1, 1},
            separator,
            tb_ctrl{id_help_contents, pushb, resid{idb_help}, QStringLiteral("Help;Help"), 1, 1},
        });
}
