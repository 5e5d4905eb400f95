#pragma once
// Runs a script of user actions inside the program, one step at a time from the event loop:
// each step waits until what it needs is on screen (a window, a button, no modal dialog), then
// acts and reports what it saw. Steps go on inside the nested event loops of modal dialogs, so
// a script can answer a dialog that a click has opened. A step that waits longer than the step
// time-out ends the process with exit status 70 after reporting what it waited for.
//
// Commands, one per line ("#" starts a comment):
//   expect-dialog TITLE   wait for a modal dialog of that title and report it
//   press CAPTION         click the button of that caption in the modal dialog
//   toolbar TOOLTIP       click the frame's toolbar button of that tooltip
//   menu PATH             choose a menu item, path of captions joined by "/" (e.g. &Help/&About)
//   form N                make the N-th proof tree form (in opening order) the current one
//   type TEXT             type TEXT into the current form's editor, key by key
//   click CAPTION         click the current form's button of that caption
//   read-form LABEL       report the current form: formula, tree, tables
//   read-messages         report the Messages window's text; from then on the window is
//                         watched, and when it goes its last text is reported (messages-closed)
//   kill PID              kill process PID and wait until it is gone
//   shot PATH             save a picture of the frame as PNG
// Dialogs shown at any time are reported as events, so a test can tell that none appeared.

#include "report.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class QMdiSubWindow;
class QPlainTextEdit;

namespace e2eDriver {

class scriptRunner : public QObject {
public:
    scriptRunner(const QStringList& lines, const QString& reportPath, QObject* parent);

    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct step {
        int line = 0;
        QString verb;
        QString argument;
    };
    // What a step still waits for, or nothing when it has acted.
    using outcome = std::optional<QString>;

    void scheduleTick();
    void tick();
    outcome run(const step& s);
    void fail(const step& s, const QString& waitingFor);
    void write(const step& s, QJsonObject line);

    outcome expectDialog(const step& s);
    outcome press(const step& s);
    outcome toolbar(const step& s);
    outcome menu(const step& s);
    outcome form(const step& s);
    outcome type(const step& s);
    outcome click(const step& s);
    outcome readForm(const step& s);
    outcome readMessages(const step& s);
    outcome kill(const step& s);
    outcome shot(const step& s);

    // Keeps the Messages window's text as it changes and reports it once the window is gone,
    // so that a test sees what was written to it on the way out.
    void watchMessages(QPlainTextEdit* text);

    std::vector<step> steps_;
    std::size_t next_ = 0;
    bool tickPending_ = false;
    bool doneReported_ = false;
    QElapsedTimer stepClock_;
    std::optional<long> killSent_;
    QPointer<QMdiSubWindow> currentForm_;
    int currentFormNumber_ = 0;
    bool messagesWatched_ = false;
    QString messagesSeen_;
    report report_;
};

} // namespace e2eDriver
