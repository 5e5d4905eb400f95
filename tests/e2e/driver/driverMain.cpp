// Installs the script runner in a program started with this library in LD_PRELOAD, when the
// test names a script and a report file; otherwise it does nothing.

#include "scriptRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {

void installScriptRunner() {
    const QString script = qEnvironmentVariable("TESSALY_E2E_SCRIPT");
    const QString reportPath = qEnvironmentVariable("TESSALY_E2E_REPORT");
    if (script.isEmpty() || reportPath.isEmpty())
        return;
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    auto* runner = new e2eDriver::scriptRunner(lines, reportPath, QCoreApplication::instance());
    // Dialogs may be shown before the event loop first runs (a failing start-up connection).
    QCoreApplication::instance()->installEventFilter(runner);
    QTimer::singleShot(0, runner, &e2eDriver::scriptRunner::start);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installScriptRunner)
