#pragma once
// Menus and accelerator tables as the executable carries them: plain data, found by id. The
// menus are the platform's menu resources, handed to the windows that show them.

#include "platform/ui/menuResource.h"

#include <QKeyCombination>
#include <vector>

namespace resources {

using platform::menuItem;
using platform::menuResource;

struct acceleratorEntry {
    QKeyCombination key;
    unsigned command;
};

// Carried with the menu whose shortcut texts it matches; nothing in the program loads it.
struct acceleratorTable {
    unsigned id;
    std::vector<acceleratorEntry> entries;
};

// The task window's menu.
const menuResource& taskMenu();

// The resource with that id, or null when the executable carries none.
const menuResource* findMenu(unsigned id);
const acceleratorTable* findAccelerators(unsigned id);

} // namespace resources
