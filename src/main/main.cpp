#include "main.h"

#include "TaskWindow/taskWindow.h"
#include "platform/shell/mainExe.h"

main::classInfoResult main::classInfo() {
    return {QStringLiteral("main"), QString()};
}

void main::run() {
    // The task window belongs to its frame: it goes when the frame is destroyed.
    auto* frame = new taskWindow();
    frame->show();
}

void programGoal() {
    platform::mainExe::run(&main::run);
}
