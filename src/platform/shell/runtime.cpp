#include "runtime.h"

#include "platform/ui/resources.h"

#include <QApplication>

namespace platform::runtime {

int run(int argc, char** argv, void (*goal)(), unsigned applicationIconId) {
    // Only the program's name is passed on: no argument may change what the program does.
    int ownArgc = argc > 0 ? 1 : 0;
    QApplication application(ownArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setDesktopFileName(QStringLiteral("tessaly"));
    QApplication::setWindowIcon(resources::icon(int(applicationIconId)));
    goal();
    return 0;
}

} // namespace platform::runtime
