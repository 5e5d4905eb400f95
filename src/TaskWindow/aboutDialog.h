#pragma once
// The modal About dialog: the program's icon and four lines of version information read from
// the running executable's version block, and an OK button.

#include "platform/shell/dialog.h"
#include "platform/ui/versionControl.h"

#include <QString>

class aboutDialog : public platform::dialog {
public:
    struct classInfoResult {
        QString className;
        QString classVersion;
    };
    // The class's name and version: part of the class, though nothing in the program asks.
    static classInfoResult classInfo();

    // Makes a new dialog on the parent and shows it; returns once it has been closed.
    static aboutDialog* display(platform::window* parent);

private:
    explicit aboutDialog(platform::window* parent); // new
    void generatedInitialize();

    platform::versionControl* version1_ctl = nullptr;
    platform::versionControl* version3_ctl = nullptr;
    platform::versionControl* version2_ctl = nullptr;
    platform::versionControl* version_ctl = nullptr;
};
