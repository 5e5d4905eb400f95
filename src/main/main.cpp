#include "main.h"

#include "TaskWindow/taskWindow.h"
#include "platform/shell/mainExe.h"

main::classInfoResult main::classInfo() {
    return {QStringLiteral("main"), QString()};
}

void main::run() {
    // Owned by its widget, the frame: it goes when the frame is closed.
    auto* frame = new taskWindow();
    frame->show();
}

void programGoal() {
    platform::mainExe::run(&main::run);
}
