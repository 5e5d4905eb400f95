/*
 * Keeps the process's single frame window: a QMainWindow with an MDI area as its central widget,
 * tied to an applicationWindow that a static pointer registers as current. Construction refuses a
 * second frame and makes the error dialog the error responder, and destruction undoes both. Menu
 * items post command events to the frame widget, which finds its applicationWindow and fires the
 * listeners registered for that id. show builds the menu, places the frame, runs the show
 * listeners and then a nested loop until the frame widget is destroyed.
 */
#include "applicationWindow.h"

#include "errorPresentationDialog.h"
#include "menuBar.h"
#include "menuCommand.h"
#include "propertyLock.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

namespace platform {
namespace {

// A function-local static, set on first use and returned by reference, so callers can both read
// and assign the registration.
applicationWindow*& theApplicationWindow() {
    static applicationWindow* w = nullptr;
    return w;
}

// The frame's widget: receives the menu commands posted to it.
class applicationFrame : public QMainWindow {
public:
    // The widget is deleted on close, and the destroyed signal this causes is what ends the loop
    // in show.
    applicationFrame() {
        setAttribute(Qt::WA_DeleteOnClose);
        auto* area = new QMdiArea(this);
        area->setObjectName(QStringLiteral("mdiArea"));
        setCentralWidget(area);
        // The frame's context menu would offer to hide the toolbars.
        setContextMenuPolicy(Qt::NoContextMenu);
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == menuCommandEvent::eventType()) {
            // A null or non-applicationWindow result drops the command; either way the event is
            // consumed and never reaches QMainWindow.
            if (auto* frame = dynamic_cast<applicationWindow*>(detail::windowLink::of(this)))
                frame->handleMenuCommand(static_cast<menuCommandEvent*>(e)->command());
            return true;
        }
        return QMainWindow::event(e);
    }
};

// This runs in the member initializer, before the base window exists, so a second frame is refused
// before any widget is created.
QWidget* newFrameWidget() {
    if (theApplicationWindow())
        throw platform::exception(QStringLiteral("Application window object already exists"));
    return new applicationFrame;
}

} // namespace

applicationWindow::applicationWindow() : window(nullptr, newFrameWidget()) {
    theApplicationWindow() = this;
    events::setErrorResponder(&errorPresentationDialog::present);
}

// Only the registered object clears the registration and the responder, so destroying any other
// instance leaves them alone.
applicationWindow::~applicationWindow() {
    if (theApplicationWindow() == this) {
        theApplicationWindow() = nullptr;
        events::setErrorResponder({});
    }
}

applicationWindow* applicationWindow::current() {
    return theApplicationWindow();
}

void applicationWindow::setMdiProperty(bool mdi) {
    if (isShown())
        throw propertyCanNoLongerBeSet(QStringLiteral("MDIProperty"));
    mdi_ = mdi;
}

void applicationWindow::menuSet(const menuChoice& menu) {
    menu_ = menu;
}

void applicationWindow::addMenuItemListener(unsigned command, menuItemListener listener) {
    menuListeners_[command].add(std::move(listener));
}

void applicationWindow::handleMenuCommand(unsigned command) {
    const auto it = menuListeners_.find(command);
    if (it != menuListeners_.end())
        it->second.fire(this, command);
}

QMainWindow* applicationWindow::mainWindow() const {
    return static_cast<QMainWindow*>(getVpiWindow());
}

QMenuBar* applicationWindow::menuBar() const {
    return mainWindow()->menuBar();
}

QMdiArea* applicationWindow::mdiArea() const {
    // This relies on the constructor having made a QMdiArea the central widget; with MDI off the
    // area still exists but is not reported.
    return mdi_ ? static_cast<QMdiArea*>(mainWindow()->centralWidget()) : nullptr;
}

QWidget* applicationWindow::clientWidget() const {
    return mainWindow()->centralWidget();
}

QPoint applicationWindow::clientOrigin() const {
    const QMainWindow* frame = mainWindow();
    const QWidget* menu = frame->menuWidget();
    // For example, a visible menu bar whose bottom row is 21 gives top 22; a hidden or absent bar
    // gives 0.
    const int top = menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
    return frame->mapToGlobal(QPoint(0, top));
}

void applicationWindow::placeOnScreen() {
    QMainWindow* frame = mainWindow();
    frame->setWindowFlags(Qt::Window | frameFlags());
    if (getBorder() != border::sizeborder)
        frame->setFixedSize(frame->size());
    if (hasRect()) {
        frame->setGeometry(pixelRect());
        return;
    }
    // No place of its own: the windowing layer's default, most of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // For example, 1920 by 1080 of free space gives insets of 240 and 135, which leaves a
        // centred rectangle of 1440 by 810.
        frame->setGeometry(free.adjusted(free.width() / 8, free.height() / 8, -free.width() / 8,
                                         -free.height() / 8));
    }
}

void applicationWindow::show() {
    // A second call while the frame is shown returns at once, so the loop is never entered twice.
    if (isShown())
        return;
    QMainWindow* frame = mainWindow();
    if (menu_.what == menuChoice::resmenu) {
        if (!menu_.menu)
            throw platform::exception(
                QStringLiteral("Menu resource not found"),
                {{QStringLiteral("ResourceId"), QString::number(menu_.resid)}});
        // Items post to the frame widget instead of calling listeners, so commands run from the
        // event loop through applicationFrame::event.
        fillMenuBar(frame->menuBar(), *menu_.menu,
                    [frame](unsigned command) { postMenuCommand(frame, command); });
    }
    placeControls();
    placeOnScreen();
    frame->setWindowTitle(getText());
    frame->show();

    // The show listeners may end the run already (the error dialog's "Close Application"):
    // from here on this object may be gone, so only the guarded widget is looked at.
    QPointer<QMainWindow> alive(frame);
    shown();
    if (!alive)
        return;
    QEventLoop loop;
    QObject::connect(frame, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace platform
