#pragma once
// The menu bar of a frame, built from a menu resource.

#include "platform/ui/menuResource.h"

#include <functional>

class QAction;
class QMenuBar;

namespace platform {

// Fills the bar with the resource's popups and items: captions with their mnemonics and the
// shortcut text after the tab (shown, not bound to keys), grayed items disabled, separators,
// a right-justified popup at the right end. Choosing an item calls onCommand with its id.
void fillMenuBar(QMenuBar* bar, const menuResource& menu,
                 const std::function<void(unsigned)>& onCommand);

// The bar's command item with that id, or null.
QAction* findMenuCommand(QMenuBar* bar, unsigned command);

} // namespace platform
