/*
 * Builds the application frame and wires its behaviour through listeners registered once in
 * generatedInitialize. On show, one listener adds the project toolbar and status line to the
 * native window, and another opens the Messages window and connects to the database. Size changes
 * re-lay the toolbars, and menu items open the About dialog or a tree form, or close the frame.
 */
#include "taskWindow.h"

#include "DatabaseBrowser/databaseBrowser.h"
#include "TaskWindow/Toolbars/projectToolbar.h"
#include "TaskWindow/Toolbars/statusLine.h"
#include "TaskWindow/aboutDialog.h"
#include "TaskWindow/connectionString.h"
#include "platform/shell/messageForm.h"
#include "platform/shell/vpiToolbar.h"
#include "resources/menuResource.h"
#include "resources/resourceIdentifiers.h"
#include "treeForm/treeForm.h"

using platform::window;

taskWindow::classInfoResult taskWindow::classInfo() {
    return {QStringLiteral("TaskWindow/taskWindow"), QString()};
}

taskWindow::taskWindow() : platform::applicationWindow() {
    generatedInitialize();
}

void taskWindow::generatedInitialize() {
    using namespace platform;
    setText(QStringLiteral("Tessaly"));
    setDecoration(titlebar(
        {frameButton::closebutton, frameButton::maximizebutton, frameButton::minimizebutton}));
    setBorder(border::sizeborder);
    setState({windowState::clipChildren});
    setMdiProperty(true);
    menuSet(resmenu(resources::taskMenu()));
    addShowListener([this](window* s, std::intptr_t d) { generatedOnShow(s, d); });
    addShowListener([this](window* s, std::intptr_t d) { onShow(s, d); });
    addSizeListener([this](window* s) { onSizeChanged(s); });
    addDestroyListener([this](window* s) { onDestroy(s); });
    addMenuItemListener(resourceIdentifiers::id_help_about,
                        [this](window* s, unsigned tag) { onHelpAbout(s, tag); });
    addMenuItemListener(resourceIdentifiers::id_file_exit,
                        [this](window* s, unsigned tag) { onFileExit(s, tag); });
    addMenuItemListener(resourceIdentifiers::id_file_new,
                        [this](window* s, unsigned tag) { onFileNew(s, tag); });
}

void taskWindow::generatedOnShow(window*, std::intptr_t) {
    projectToolbar::create(getVpiWindow());
    statusLine::create(getVpiWindow());
}

void taskWindow::onShow(window*, std::intptr_t) {
    // The Messages window is opened before connecting so that the "Connected" line written by
    // connect goes to that window instead of the process's stdout.
    platform::messageForm::display(this, resourceIdentifiers::messagesIcon);
    connectSQL();
}

void taskWindow::onSizeChanged(window*) {
    // The toolbars on the native window are laid out again on each size change.
    platform::vpiToolbar::resize(getVpiWindow());
}

void taskWindow::onDestroy(window*) {}

void taskWindow::onHelpAbout(window* source, unsigned) {
    aboutDialog::display(source);
}

void taskWindow::onFileExit(window*, unsigned) {
    close();
}

void taskWindow::onFileNew(window* source, unsigned) {
    treeForm::display(source);
}

void taskWindow::connectSQL() {
    // A cancelled driver dialog returns here normally and leaves the program unconnected. The
    // connection is kept for the run, and onDestroy does not close it.
    databaseBrowser::connect(taskWindowConnection::builtIn());
}
