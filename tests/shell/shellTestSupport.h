#pragma once
// Running the task window in a test: its show runs the event loop until the frame is gone, so
// a test hands it a script that runs inside that loop. Modal dialogs are handled by callbacks
// armed before the command that opens them. A watchdog closes whatever is left open so that a
// failing test ends instead of hanging.

#include "DatabaseBrowser/databaseBrowser.h"
#include "DriverConnects.h"
#include "TaskWindow/connectionString.h"
#include "TaskWindow/taskWindow.h"
#include "platform/shell/errorPresentationDialog.h"
#include "platform/shell/menuBar.h"
#include "platform/shell/menuCommand.h"
#include "platform/shell/messageForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <utility>

namespace shellTest {

// Every start-up connection of a frame answers as a cancelled driver dialog: quietly
// unconnected. Tests of the connection itself use the real driver.
inline void startUnconnected() {
    databaseBrowser::state() = {};
    tessaly::test::answerDriverConnects(
        [](const tessaly::test::driverConnectCall&) { return tessaly::test::cancelled(); });
}

// The start-up connection reaches the driver manager: with the given connection string in
// place of the built-in one, or with the built-in one when none is given.
inline void startWithRealDriver(std::optional<QString> connectionString) {
    databaseBrowser::state() = {};
    tessaly::test::answerDriverConnects(
        [connectionString](const tessaly::test::driverConnectCall&) {
            return tessaly::test::passedOn(connectionString);
        });
}

// Closes every modal dialog and the frame: the end of a script, or the watchdog's last resort.
inline void closeEverything(QPointer<QMainWindow> frame) {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QCoreApplication::processEvents();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    if (frame)
        frame->close();
}

// The last resort of a test that runs a frame's own event loop: closes everything after a
// generous time, so that a run that does not end by itself fails instead of hanging. It stops
// with the test, so it never fires into a later one.
class frameWatchdog {
public:
    explicit frameWatchdog(const QPointer<QMainWindow>& frame, int ms = 30000) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this, &frame] {
            fired_ = true;
            closeEverything(frame);
        });
        timer_.start(ms);
    }
    bool fired() const { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
};

// Shows the frame and runs the script inside its event loop; returns when the frame is gone.
// Whatever the script leaves open is closed after it.
inline void runFrame(platform::applicationWindow* frame, const std::function<void()>& script,
                     int watchdogMs = 30000) {
    QPointer<QMainWindow> widget(frame->mainWindow());
    // Armed once the frame's show listeners are over: by a show listener of our own after
    // them when they all returned, or by the error responder when one raised, which ends the
    // show. Either way the script runs from the frame's event loop, after any dialog they
    // opened has closed.
    auto armed = std::make_shared<bool>(false);
    auto arm = [armed, script, widget] {
        if (std::exchange(*armed, true) || !widget)
            return;
        QTimer::singleShot(0, widget, [script, widget] {
            // Closed from the error dialog ("Close Application"): the run is over.
            if (!widget || !widget->isVisible())
                return;
            if (!QTest::qWaitForWindowExposed(widget))
                qWarning("the frame was not exposed");
            script();
            closeEverything(widget);
        });
    };
    frame->addShowListener([arm](platform::window*, std::intptr_t) { arm(); });
    platform::events::setErrorResponder([arm](const platform::exception& e) {
        platform::errorPresentationDialog::present(e);
        arm();
    });
    const frameWatchdog watchdog(widget, watchdogMs);
    // The mouse starts outside the frame: no button of a new frame is under it.
    QCursor::setPos(0, 0);
    frame->show();
    // A run that needs the watchdog to end has failed, whatever the script saw.
    QVERIFY2(!watchdog.fired(), "watchdog: the frame was still open");
}

inline std::vector<QPointer<QTimer>>& modalWatchers() {
    static std::vector<QPointer<QTimer>> watchers;
    return watchers;
}

// Drops the watchers a test armed but never saw fire: they must not outlive its data.
inline void cancelModalWatchers() {
    for (auto& w : modalWatchers())
        delete w.data();
    modalWatchers().clear();
}

// Calls fn with the first modal dialog that opens from now on, inside that dialog's own loop.
// The dialog is closed afterwards if fn left it open.
inline void whenModal(std::function<void(QWidget*)> fn) {
    auto* poll = new QTimer;
    modalWatchers().push_back(poll);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, fn] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<QWidget> guard(modal);
        fn(modal);
        if (guard && guard->isVisible())
            guard->close();
    });
    poll->start();
}

inline QMainWindow* mainWindowOf(platform::applicationWindow* frame) {
    return frame->mainWindow();
}

// The frame's MDI children, Messages window included.
inline QList<QMdiSubWindow*> subWindows(platform::applicationWindow* frame) {
    return frame->mdiArea() ? frame->mdiArea()->subWindowList() : QList<QMdiSubWindow*>{};
}

inline int formCount(platform::applicationWindow* frame) {
    int n = 0;
    for (QMdiSubWindow* s : subWindows(frame))
        if (s->windowTitle() == u"treeForm")
            ++n;
    return n;
}

inline QMdiSubWindow* messagesWindow(platform::applicationWindow* frame) {
    for (QMdiSubWindow* s : subWindows(frame))
        if (s->windowTitle() == u"Messages")
            return s;
    return nullptr;
}

inline QString messagesText(platform::applicationWindow* frame) {
    QMdiSubWindow* s = messagesWindow(frame);
    auto* form =
        s ? dynamic_cast<platform::messageForm*>(platform::detail::windowLink::of(s->widget()))
          : nullptr;
    return form ? form->text() : QString();
}

inline QToolButton* toolbarButton(platform::applicationWindow* frame, unsigned id) {
    return frame->mainWindow()->findChild<QToolButton*>(QStringLiteral("tb_ctrl_%1").arg(id));
}

inline QLabel* statusField(platform::applicationWindow* frame) {
    return frame->mainWindow()->findChild<QLabel*>(QStringLiteral("tb_text_10031"));
}

// Moves the mouse onto the widget from outside it, so that it sees the mouse enter.
inline void hover(QWidget* widget, QWidget* elsewhere) {
    QTest::mouseMove(elsewhere, elsewhere->rect().center());
    QTest::mouseMove(widget, widget->rect().center());
}

// The push button with that caption inside a widget.
inline QAbstractButton* buttonNamed(QWidget* in, const QString& caption) {
    for (auto* b : in->findChildren<QAbstractButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Chooses a menu item as the user would: the action is triggered and its command handled.
inline void chooseMenuItem(platform::applicationWindow* frame, unsigned command) {
    QAction* action = platform::findMenuCommand(frame->menuBar(), command);
    QVERIFY2(action, qPrintable(QStringLiteral("no menu item %1").arg(command)));
    action->trigger();
}

// Processes events until the posted commands have been handled.
inline void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace shellTest
