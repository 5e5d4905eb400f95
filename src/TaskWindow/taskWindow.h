#pragma once
// The application's frame window, titled "Tessaly": menu, project toolbar, status line and
// Messages window; proof tree forms open inside it. Its constructor only stores the frame's
// properties and registers the listeners; the behaviour lives in the listeners.

#include "platform/shell/applicationWindow.h"

#include <QString>
#include <cstdint>

class taskWindow : public platform::applicationWindow {
public:
    struct classInfoResult {
        QString className;
        QString classVersion;
    };
    // The class's name and version: part of the class, though nothing in the program asks.
    static classInfoResult classInfo();

    taskWindow(); // new

private:
    void generatedInitialize();

    void generatedOnShow(platform::window* source, std::intptr_t creationData);
    void onShow(platform::window* source, std::intptr_t creationData);
    void onSizeChanged(platform::window* source);
    void onDestroy(platform::window* source);
    void onHelpAbout(platform::window* source, unsigned menuTag);
    void onFileExit(platform::window* source, unsigned menuTag);
    void onFileNew(platform::window* source, unsigned menuTag);

    void connectSQL();
};
