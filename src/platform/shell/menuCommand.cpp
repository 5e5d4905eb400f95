/*
 * Gives menu commands their own event type and posts them, so each is handled later by the
 * receiver's event loop.
 */
#include "menuCommand.h"

#include <QCoreApplication>

namespace platform {

menuCommandEvent::menuCommandEvent(unsigned command) : QEvent(eventType()), command_(command) {}

QEvent::Type menuCommandEvent::eventType() {
    // The type is registered once, on the first call, and every later call returns that same type.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void postMenuCommand(QObject* receiver, unsigned command) {
    QCoreApplication::postEvent(receiver, new menuCommandEvent(command));
}

} // namespace platform
