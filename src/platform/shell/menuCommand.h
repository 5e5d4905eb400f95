#pragma once
// A menu command on its way to a frame window: chosen from the menu or posted by a toolbar
// button. The frame handles it when the event loop delivers it.

#include <QEvent>

class QObject;

namespace platform {

class menuCommandEvent : public QEvent {
public:
    explicit menuCommandEvent(unsigned command);
    static QEvent::Type eventType();
    unsigned command() const { return command_; }

private:
    unsigned command_;
};

// Posts the command to the receiver; it is handled later, by the event loop.
void postMenuCommand(QObject* receiver, unsigned command);

} // namespace platform
