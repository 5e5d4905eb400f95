#pragma once
// Windows that a test makes and ends itself. A window object belongs to its widget, so a test
// ends one the way the program's windows end: through the widget. A form standing in an MDI area
// goes with the frame around it.

#include "platform/ui/window.h"

#include <QMdiSubWindow>
#include <memory>

namespace tessaly::test {

inline void endWindow(platform::window* w) {
    if (!w)
        return;
    QWidget* widget = w->getVpiWindow();
    auto* frame = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
    if (frame && frame->widget() == widget)
        delete frame;
    else
        delete widget;
}

struct windowEnder {
    void operator()(platform::window* w) const { endWindow(w); }
};

// A window the test holds: it ends when the holder goes or is reset, unless it ended before
// and the holder was released.
template <class W> using heldWindow = std::unique_ptr<W, windowEnder>;

} // namespace tessaly::test
