#pragma once
// The Messages window: a form inside the application window that shows everything written to
// standard output from the moment it opens. When it goes, standard output returns to the
// process's stdout.

#include "platform/ui/formWindow.h"

class QPlainTextEdit;

namespace platform {

class applicationWindow;

class messageForm : public formWindow {
public:
    // Opens the window titled "Messages" in the frame, with the icon of that id from the
    // program's pictures, and sends standard output into it.
    static messageForm* display(applicationWindow* frame, unsigned iconId);

    // The text shown so far.
    QString text() const;

private:
    explicit messageForm(window* parent);
    void append(const QString& text);

    QPlainTextEdit* edit_;
};

} // namespace platform
