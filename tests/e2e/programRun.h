#pragma once
// Runs the real tessaly executable with the script runner loaded into it, and collects what the
// runner reported. The program inherits this process's environment (realm, data source).

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

enum class display { offscreen, xvfb };

class programReport {
public:
    int exitStatus = -1;        // the exit status, or -1 when it did not exit normally
    bool timedOut = false;      // killed after the run's time-out
    std::string standardOutput; // what the program wrote to the process's standard output
    std::string errorOutput;    // and to its standard error
    std::vector<QJsonObject> lines;

    // The report line of a command (and its argument, when given); empty when there is none.
    QJsonObject step(const QString& command, const QString& argument = {}) const;
    // The titles of the dialogs shown, in order.
    QStringList dialogsShown() const;
    // The Messages window's last text, reported when it went; none when it was not watched.
    std::optional<std::string> messagesWhenClosed() const;
    bool scriptDone() const;
    // Everything, for failure messages.
    std::string describe() const;
};

// Runs the program through the script (see driver/scriptRunner.h) and waits for it to end; a
// run that takes longer than a generous time-out is killed.
programReport run(const std::vector<std::string>& script, display screen = display::offscreen);

// Where the executable and the script runner were built.
std::string programFile();

} // namespace e2e
