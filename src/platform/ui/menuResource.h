#pragma once
// A menu as a program carries it: plain data under a numeric id, handed to a window by the
// program that defines it.

#include <QString>
#include <vector>

namespace platform {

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

} // namespace platform
