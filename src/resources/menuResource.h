#pragma once
// Menus and accelerator tables as the executable carries them: plain data, found by id.

#include <QKeyCombination>
#include <QString>
#include <vector>

namespace resources {

// One entry of a menu: a command item, a separator, or a popup with items of its own.
// A caption marks its mnemonic with "&" and may carry a shortcut text after a tab.
struct menuItem {
    enum class kind { command, separator, popup };
    kind itemKind = kind::command;
    QString caption;
    unsigned command = 0;
    bool grayed = false;
    // A popup of the menu bar that stands at its right end, with everything after it.
    bool rightJustified = false;
    std::vector<menuItem> items;
};

struct menuResource {
    unsigned id;
    std::vector<menuItem> bar;
};

struct acceleratorEntry {
    QKeyCombination key;
    unsigned command;
};

struct acceleratorTable {
    unsigned id;
    std::vector<acceleratorEntry> entries;
};

// The resource with that id, or null when the executable carries none.
const menuResource* findMenu(unsigned id);
const acceleratorTable* findAccelerators(unsigned id);

} // namespace resources
