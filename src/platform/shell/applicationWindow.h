#pragma once
// The frame window of the program, one per process: title, menu, toolbars, and an MDI area in
// which forms and the Messages window open. show creates it on screen and runs the event loop
// until the frame is destroyed. While it exists, exceptions that escape listeners are shown by
// the error dialog.

#include "platform/ui/formWindow.h"
#include "platform/ui/window.h"

#include <map>

class QMainWindow;
class QMenuBar;

namespace platform {

class applicationWindow : public window {
public:
    // Raises "Application window object already exists" while another one exists.
    applicationWindow();
    ~applicationWindow() override;

    // The application window of the process, or none.
    static applicationWindow* current();

    // Whether forms open inside the frame (true by default); cannot change once shown.
    void setMdiProperty(bool mdi);
    bool getMdiProperty() const { return mdi_; }

    // The menu built from the program's menu resource when the frame is shown.
    void menuSet(const menuChoice& menu);
    menuChoice getMenu() const { return menu_; }

    // Listeners of one menu command, called with the frame and the command id whenever the frame
    // receives it, from its menu or posted by a toolbar button. A command without listeners
    // does nothing.
    using menuItemListener = std::function<void(window*, unsigned)>;
    void addMenuItemListener(unsigned command, menuItemListener listener);

    // Runs the listeners of the command now.
    void handleMenuCommand(unsigned command);

    // Creates the frame on screen, runs the show listeners, then the event loop; returns when
    // the frame has been destroyed.
    void show() override;

    QMdiArea* mdiArea() const override;
    QWidget* clientWidget() const override;
    // Directly under the menu bar: the toolbars and the MDI area lie inside the client area.
    QPoint clientOrigin() const override;
    QMainWindow* mainWindow() const;
    QMenuBar* menuBar() const;

private:
    void placeOnScreen();

    bool mdi_ = true;
    menuChoice menu_;
    std::map<unsigned, events::listeners<window*, unsigned>> menuListeners_;
};

} // namespace platform
