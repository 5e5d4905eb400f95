#pragma once
// The status line along the bottom of the task window: one field that shows the help text of
// the toolbar button under the mouse.

#include <QString>

class QWidget;

class statusLine {
public:
    statusLine() = delete;

    struct classInfoResult {
        QString className;
        QString classVersion;
    };
    // The class's name and version: part of the class, though nothing in the program asks.
    static classInfoResult classInfo();

    // Puts the status line on the window with that native handle.
    static void create(QWidget* windowHandle);
};
