#pragma once
// The program's run: the task window, shown until it is closed.

#include <QString>

class main {
public:
    main() = delete;

    struct classInfoResult {
        QString className;
        QString classVersion;
    };
    // The class's name and version: part of the class, though nothing in the program asks.
    static classInfoResult classInfo();

    // Makes the task window and shows it; returns when the frame has been destroyed.
    static void run();
};

// The program's entry operation, called once by the run-time.
void programGoal();
