#pragma once
// Numeric ids of the resources the executable carries: menu, accelerators, commands,
// bitmaps and icons. The ids are part of the program's interface: toolbar buttons post the
// command ids, and windows load pictures and menus by these numbers.

namespace resourceIdentifiers {

// Menus and accelerator tables.
constexpr unsigned taskMenu = 10000;
constexpr unsigned taskAccelerators = 9001;

// Menu commands (also the ids of the toolbar buttons that post them).
constexpr unsigned id_file_new = 10002;
constexpr unsigned id_file_open = 10003;
constexpr unsigned id_file_save = 10004;
constexpr unsigned id_file_save_as = 10005;
constexpr unsigned id_file_exit = 10006;
constexpr unsigned id_edit_undo = 10008;
constexpr unsigned id_edit_redo = 10009;
constexpr unsigned id_edit_cut = 10010;
constexpr unsigned id_edit_copy = 10011;
constexpr unsigned id_edit_paste = 10012;
constexpr unsigned id_edit_delete = 10013;
constexpr unsigned id_help_contents = 10015;
constexpr unsigned id_help_local = 10016;
constexpr unsigned id_help_about = 10017;

// The status line's text field.
constexpr unsigned idt_help_line = 10031;

// Bitmaps: the tree item picture and the toolbar buttons.
constexpr unsigned idb_tree_item = 10021;
constexpr unsigned idb_paste = 10022;
constexpr unsigned idb_copy = 10023;
constexpr unsigned idb_cut = 10024;
constexpr unsigned idb_redo = 10025;
constexpr unsigned idb_undo = 10026;
constexpr unsigned idb_help = 10027;
constexpr unsigned idb_save = 10028;
constexpr unsigned idb_open = 10029;
constexpr unsigned idb_new = 10030;

// Group icons.
constexpr unsigned aboutIcon = 9012;
constexpr unsigned applicationIcon = 10018;
// The proof tree form's icon: the executable carries it, though no window shows it.
constexpr unsigned formIcon = 10019;
constexpr unsigned messagesIcon = 10020;

} // namespace resourceIdentifiers
