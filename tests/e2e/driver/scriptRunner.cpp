/*
 * Parses the script into steps, then drives them from one repeating 10 ms timer. Each tick runs
 * the next step's handler. The handler either acts and returns nothing, or returns what it still
 * waits for, and then the same step is retried on a later tick. stepClock_ measures time since the
 * last report line, and fail() ends the process once a step has waited past the time-out. The
 * event filter on the application reports shown dialogs apart from the steps. Handlers find
 * widgets through the windows helpers and describe them through observe.
 */
#include "scriptRunner.h"

#include "observe.h"
#include "windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <unistd.h>

namespace e2eDriver {
namespace {

// Interval between retries; each tick runs at most one step.
constexpr int tickMilliseconds = 10;
// Generous: a loaded machine may take seconds for a window or a query.
constexpr qint64 stepTimeoutMilliseconds = 30000;

// What frame and form steps return while a modal dialog is in front, since they cannot act until
// it closes.
QString noModal() {
    return QStringLiteral("no modal dialog in front");
}

// Gone, or a zombie whose parent has not collected it yet: its sockets are closed either way.
bool processGone(long pid) {
    // The state letter comes two characters after the last ')', because the command name in
    // parentheses may itself contain ')'. For "123 (a b) Z 1", close is 8 and text[10] is 'Z'. An
    // unreadable file counts as gone; a state that cannot be found gives '?', which counts as
    // still running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < text.size() ? text[close + 2] : '?';
    return state == 'Z' || state == 'X';
}

} // namespace

// Line numbers are 1-based and count blank and comment lines too, so reports point at the script
// as written. The verb runs up to the first space and the rest is the argument: "menu
// &Help/&About" gives verb "menu" and argument "&Help/&About".
scriptRunner::scriptRunner(const QStringList& lines, const QString& reportPath, QObject* parent)
    : QObject(parent), report_(reportPath) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype blank = line.indexOf(u' ');
        steps_.push_back({i + 1, blank < 0 ? line : line.left(blank),
                          blank < 0 ? QString() : line.mid(blank + 1)});
    }
}

void scriptRunner::start() {
    report_.write({{QStringLiteral("event"), QStringLiteral("driver-started")},
                   {QStringLiteral("steps"), int(steps_.size())}});
    // The first step's time-out counts from here.
    stepClock_.start();
    scheduleTick();
}

void scriptRunner::scheduleTick() {
    // One tick at a time, also when a step is still inside a modal dialog's event loop.
    if (tickPending_)
        return;
    tickPending_ = true;
    QTimer::singleShot(tickMilliseconds, this, &scriptRunner::tick);
}

// The next tick is queued before the step runs, so ticks go on even while run() sits inside a
// modal dialog's nested event loop. Once every step is done, no tick is queued and the runner goes
// idle.
void scriptRunner::tick() {
    tickPending_ = false;
    if (next_ >= steps_.size())
        return;
    scheduleTick();
    const step s = steps_[next_];
    // Taken before acting: an action may open a modal dialog whose event loop runs the next
    // steps before the action returns.
    ++next_;
    const outcome waiting = run(s);
    if (!waiting) {
        // A step can open a modal dialog whose nested loop runs the last step and reports done.
        // The outer tick then also finds no steps left, and the flag keeps script-done from being
        // written twice.
        if (next_ >= steps_.size() && !doneReported_) {
            doneReported_ = true;
            report_.write({{QStringLiteral("event"), QStringLiteral("script-done")}});
        }
        return;
    }
    // The step did not act, so next_ is put back and the same step is retried on the next tick.
    --next_;
    // The clock restarts only in write(), so this is the time since the last step reported.
    if (stepClock_.elapsed() > stepTimeoutMilliseconds)
        fail(s, *waiting);
}

// The line is flushed by report::write before _exit, which ends the process at once without
// running destructors or atexit handlers, so nothing after the report can hang the exit.
void scriptRunner::fail(const step& s, const QString& waitingFor) {
    QJsonObject line{{QStringLiteral("event"), QStringLiteral("step-timeout")},
                     {QStringLiteral("waitingFor"), waitingFor}};
    if (QWidget* modal = windows::modalDialog())
        line.insert(QStringLiteral("modal"), observe::dialog(modal));
    write(s, line);
    _exit(70);
}

void scriptRunner::write(const step& s, QJsonObject line) {
    // Every command reports before it acts: the next step's time starts here.
    stepClock_.restart();
    // line is taken by value so the step's fields can be added to it.
    line.insert(QStringLiteral("line"), s.line);
    line.insert(QStringLiteral("command"), s.verb);
    if (!s.argument.isEmpty())
        line.insert(QStringLiteral("argument"), s.argument);
    report_.write(line);
}

// Only top-level QDialog windows are reported. Returning false lets every event go on to its
// target unchanged.
bool scriptRunner::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
            report_.write({{QStringLiteral("event"), QStringLiteral("dialog-shown")},
                           {QStringLiteral("title"), dialog->windowTitle()}});
    return false;
}

scriptRunner::outcome scriptRunner::run(const step& s) {
    using command = outcome (scriptRunner::*)(const step&);
    static const std::pair<const char*, command> commands[] = {
        {"expect-dialog", &scriptRunner::expectDialog},
        {"press", &scriptRunner::press},
        {"toolbar", &scriptRunner::toolbar},
        {"menu", &scriptRunner::menu},
        {"form", &scriptRunner::form},
        {"type", &scriptRunner::type},
        {"click", &scriptRunner::click},
        {"read-form", &scriptRunner::readForm},
        {"read-messages", &scriptRunner::readMessages},
        {"kill", &scriptRunner::kill},
        {"shot", &scriptRunner::shot},
    };
    // The table is searched linearly by exact verb. An unknown verb goes to fail(), which never
    // returns because it calls _exit; the return after it only satisfies the signature.
    for (const auto& [verb, handler] : commands)
        if (s.verb == QLatin1String(verb))
            return (this->*handler)(s);
    fail(s, QStringLiteral("a known command"));
    return std::nullopt;
}

scriptRunner::outcome scriptRunner::expectDialog(const step& s) {
    QWidget* modal = windows::modalDialog();
    // Waits while no modal dialog is in front, while the one in front is hidden, or while its
    // title differs.
    if (!modal || !modal->isVisible() || modal->windowTitle() != s.argument)
        return QStringLiteral("a modal dialog titled \"%1\"").arg(s.argument);
    write(s, {{QStringLiteral("dialog"), observe::dialog(modal)}});
    return std::nullopt;
}

scriptRunner::outcome scriptRunner::press(const step& s) {
    QAbstractButton* b = windows::buttonWithText(windows::modalDialog(), s.argument);
    if (!b || !b->isEnabled())
        return QStringLiteral("the button \"%1\" in a modal dialog").arg(s.argument);
    // Reported before clicking: the click may open a dialog whose nested loop runs later steps,
    // and their reports must come after this one.
    write(s, {});
    b->click();
    return std::nullopt;
}

scriptRunner::outcome scriptRunner::toolbar(const step& s) {
    // Like the other frame steps, this waits until no modal dialog is in front.
    if (windows::modalDialog())
        return noModal();
    QAbstractButton* b = windows::toolbarButton(s.argument);
    if (!b || !b->isEnabled())
        return QStringLiteral("the toolbar button \"%1\"").arg(s.argument);
    write(s, {});
    b->click();
    return std::nullopt;
}

scriptRunner::outcome scriptRunner::menu(const step& s) {
    if (windows::modalDialog())
        return noModal();
    // The path is split on '/', so a caption that itself contains '/' cannot be named.
    QAction* item = windows::menuItem(s.argument.split(u'/'));
    if (!item || !item->isEnabled())
        return QStringLiteral("the menu item %1, enabled").arg(s.argument);
    write(s, {});
    item->trigger();
    return std::nullopt;
}

scriptRunner::outcome scriptRunner::form(const step& s) {
    if (windows::modalDialog())
        return noModal();
    // toInt gives 0 for text that is not a number, so such an argument waits on the number < 1
    // check until the time-out.
    const int number = s.argument.toInt();
    const QList<QMdiSubWindow*> forms = windows::childWindows(QStringLiteral("treeForm"));
    if (number < 1 || forms.size() < number || !forms[number - 1]->isVisible())
        return QStringLiteral("proof tree form number %1").arg(s.argument);
    currentForm_ = forms[number - 1];
    currentFormNumber_ = number;
    write(s, {{QStringLiteral("forms"), int(forms.size())}});
    return std::nullopt;
}

scriptRunner::outcome scriptRunner::type(const step& s) {
    if (windows::modalDialog())
        return noModal();
    // currentForm_ is a QPointer, so a form that has closed reads as null, editorOf returns null,
    // and the step waits.
    QPlainTextEdit* editor = windows::editorOf(currentForm_);
    if (!editor)
        return QStringLiteral("the current form's editor");
    write(s, {});
    editor->setFocus();
    // Sends one key event per character, as typing does, rather than setting the text.
    QTest::keyClicks(editor, s.argument);
    return std::nullopt;
}

scriptRunner::outcome scriptRunner::click(const step& s) {
    if (windows::modalDialog())
        return noModal();
    QAbstractButton* b = windows::buttonWithText(currentForm_, s.argument);
    if (!b || !b->isEnabled())
        return QStringLiteral("the current form's button \"%1\"").arg(s.argument);
    // The form number is reported so a test can tell which form the click went to.
    write(s, {{QStringLiteral("form"), currentFormNumber_}});
    b->click();
    return std::nullopt;
}

scriptRunner::outcome scriptRunner::readForm(const step& s) {
    if (windows::modalDialog())
        return noModal();
    if (!currentForm_)
        return QStringLiteral("a current form");
    // "forms" counts every child window titled "treeForm", including hidden ones.
    write(s,
          {{QStringLiteral("form"), currentFormNumber_},
           {QStringLiteral("forms"), int(windows::childWindows(QStringLiteral("treeForm")).size())},
           {QStringLiteral("content"), observe::form(currentForm_)}});
    return std::nullopt;
}

// This step does not wait for modal dialogs to close, so the Messages text can be read with a
// dialog in front.
scriptRunner::outcome scriptRunner::readMessages(const step& s) {
    const QList<QMdiSubWindow*> messages = windows::childWindows(QStringLiteral("Messages"));
    QPlainTextEdit* text = messages.isEmpty() ? nullptr : windows::editorOf(messages.first());
    if (!text)
        return QStringLiteral("the Messages window");
    write(s, {{QStringLiteral("text"), text->toPlainText()}});
    watchMessages(text);
    return std::nullopt;
}

// Only the first call connects. The text is copied on every change because destroyed is emitted
// from QObject's destructor, after the QPlainTextEdit part is already gone, so toPlainText cannot
// be called then.
void scriptRunner::watchMessages(QPlainTextEdit* text) {
    if (messagesWatched_)
        return;
    messagesWatched_ = true;
    messagesSeen_ = text->toPlainText();
    connect(text, &QPlainTextEdit::textChanged, this,
            [this, text] { messagesSeen_ = text->toPlainText(); });
    connect(text, &QObject::destroyed, this, [this] {
        report_.write({{QStringLiteral("event"), QStringLiteral("messages-closed")},
                       {QStringLiteral("text"), messagesSeen_}});
    });
}

scriptRunner::outcome scriptRunner::kill(const step& s) {
    bool isNumber = false;
    const long pid = s.argument.toLong(&isNumber);
    if (!isNumber || pid <= 0)
        return QStringLiteral("a process id");
    // killSent_ sends SIGKILL only once for each pid while the step is retried until the process
    // is gone. The report line is written only after that.
    if (killSent_ != pid) {
        ::kill(pid_t(pid), SIGKILL);
        killSent_ = pid;
    }
    if (!processGone(pid))
        return QStringLiteral("process %1 to end").arg(pid);
    write(s, {});
    return std::nullopt;
}

scriptRunner::outcome scriptRunner::shot(const step& s) {
    if (windows::modalDialog())
        return noModal();
    QMainWindow* frame = windows::frame();
    if (!frame || !frame->windowHandle() || !frame->windowHandle()->isExposed())
        return QStringLiteral("the frame on screen");
    // Painted now, so that the screen holds what the widgets show.
    frame->repaint();
    QPixmap picture;
    // The screen is grabbed only off the offscreen platform and when the frame has a screen. An
    // empty grab falls back to the widget rendering itself, and fromScreen records which source
    // was used.
    if (QGuiApplication::platformName() != u"offscreen" && frame->screen())
        picture = frame->screen()->grabWindow(frame->winId());
    const bool fromScreen = !picture.isNull();
    if (!fromScreen)
        picture = frame->grab();
    // A failed save is reported as saved false rather than waited on. Picture and frame sizes are
    // both reported so a test can compare them.
    const bool saved = picture.save(s.argument, "PNG");
    write(s, {{QStringLiteral("saved"), saved},
              {QStringLiteral("fromScreen"), fromScreen},
              {QStringLiteral("platform"), QGuiApplication::platformName()},
              {QStringLiteral("width"), picture.width()},
              {QStringLiteral("height"), picture.height()},
              {QStringLiteral("frameWidth"), frame->width()},
              {QStringLiteral("frameHeight"), frame->height()}});
    return std::nullopt;
}

} // namespace e2eDriver
