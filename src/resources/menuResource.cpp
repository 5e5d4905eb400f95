/*
 * Builds the program's one menu and one accelerator table as function-local statics, made on first
 * use and kept for the program's life, and finds them by id. The shortcut text after the tab in a
 * menu caption names the key that the accelerator table binds to the same command; for example,
 * "&New\tF7" and F7 both give id_file_new. findMenu knows only the task menu; findAccelerators
 * searches the list of tables.
 */
#include "menuResource.h"

#include "resourceIdentifiers.h"

namespace resources {
namespace {
using namespace resourceIdentifiers;
using kind = menuItem::kind;

// A command item, which has no submenu items and is not right-justified.
menuItem command(const char16_t* caption, unsigned id, bool grayed) {
    return {kind::command, QString::fromUtf16(caption), id, grayed, false, {}};
}
// A separator carries no caption and command id 0.
menuItem separator() {
    return {kind::separator, {}, 0, false, false, {}};
}
menuItem popup(const char16_t* caption, std::vector<menuItem> items, bool rightJustified = false) {
    return {kind::popup, QString::fromUtf16(caption), 0, false, rightJustified, std::move(items)};
}

// Names for the grayed flag of command, so that `enabled` passes false, meaning not grayed.
constexpr bool grayed = true;
constexpr bool enabled = false;

const std::vector<acceleratorTable>& acceleratorTables() {
    // A static local, so the references returned stay valid for the whole run.
    static const std::vector<acceleratorTable> all{
        {taskAccelerators,
         {
             {QKeyCombination(Qt::Key_F7), id_file_new},
             {QKeyCombination(Qt::Key_F8), id_file_open},
             {QKeyCombination(Qt::Key_F2), id_file_save},
             {QKeyCombination(Qt::AltModifier, Qt::Key_Backspace), id_edit_undo},
             {QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Backspace),
              id_edit_redo},
             {QKeyCombination(Qt::ControlModifier, Qt::Key_X), id_edit_cut},
             {QKeyCombination(Qt::ControlModifier, Qt::Key_C), id_edit_copy},
             {QKeyCombination(Qt::ControlModifier, Qt::Key_V), id_edit_paste},
             {QKeyCombination(Qt::ControlModifier, Qt::Key_F1), id_help_contents},
             {QKeyCombination(Qt::Key_F1), id_help_local},
         }},
    };
    return all;
}

} // namespace

const menuResource& taskMenu() {
    // The true after the Help items right-justifies that popup.
    static const menuResource menu{
        resourceIdentifiers::taskMenu,
        {
            popup(u"&File",
                  {
                      command(u"&New\tF7", id_file_new, grayed),
                      command(u"&Open\tF8", id_file_open, grayed),
                      command(u"&Save\tF2", id_file_save, grayed),
                      command(u"Save &as..", id_file_save_as, grayed),
                      separator(),
                      command(u"E&xit", id_file_exit, enabled),
                  }),
            popup(u"&Edit",
                  {
                      command(u"&Undo\tAlt+BkSp", id_edit_undo, grayed),
                      command(u"&Redo\tAlt+Shift+BkSp", id_edit_redo, grayed),
                      separator(),
                      command(u"Cu&t\tCtrl+X", id_edit_cut, grayed),
                      command(u"&Copy\tCtrl+C", id_edit_copy, grayed),
                      command(u"&Paste\tCtrl+V", id_edit_paste, grayed),
                      command(u"&Delete", id_edit_delete, grayed),
                  }),
            popup(u"&Help",
                  {
                      command(u"&Contents\tCtrl-F1", id_help_contents, enabled),
                      command(u"&Local\tF1", id_help_local, enabled),
                      separator(),
                      command(u"&About", id_help_about, enabled),
                  },
                  true),
        }};
    return menu;
}

const menuResource* findMenu(unsigned id) {
    const menuResource& menu = taskMenu();
    // Any id other than the task menu's gives null.
    return menu.id == id ? &menu : nullptr;
}
const acceleratorTable* findAccelerators(unsigned id) {
    // Returns the first table with a matching id, so with the single table only taskAccelerators
    // finds anything.
    for (const auto& table : acceleratorTables())
        if (table.id == id)
            return &table;
    return nullptr;
}

} // namespace resources
