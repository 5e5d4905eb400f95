/*
 * Hands unixODBC one static window structure, shared by every call, naming the application
 * window's widget, or null without a frame.
 */
#include "driverDialogParent.h"

#include "applicationWindow.h"

#include <odbcinst.h>

namespace platform {

tODBCINSTWND* driverDialogParent() {
    applicationWindow* frame = applicationWindow::current();
    if (!frame)
        return nullptr;
    static ODBCINSTWND structure;
    structure.szUI[0] = '\0';
    structure.hWnd = reinterpret_cast<HWND>(frame->getVpiWindow());
    return &structure;
}

} // namespace platform
