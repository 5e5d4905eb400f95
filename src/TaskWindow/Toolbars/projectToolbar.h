#pragma once
// The project toolbar along the top of the task window: new, open, save; undo, redo; cut,
// copy, paste; help. Each button sends the menu command of its own id.

#include <QString>

class QWidget;

class projectToolbar {
public:
    projectToolbar() = delete;

    struct classInfoResult {
        QString className;
        QString classVersion;
    };
    // The class's name and version: part of the class, though nothing in the program asks.
    static classInfoResult classInfo();

    // Puts the toolbar on the window with that native handle.
    static void create(QWidget* windowHandle);
};
