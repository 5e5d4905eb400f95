#pragma once
// The one place through which every listener and responder of a window or control is called.
// An exception leaving a listener is caught here and handed to the error responder, so that no
// exception ever crosses Qt's event loop.

#include "platform/core/exception.h"

#include <functional>
#include <vector>

namespace platform::events {

using errorResponder = std::function<void(const platform::exception&)>;

// Who is told of an escaped exception from now on; an empty function restores the default,
// which writes the exception's text to standard output.
void setErrorResponder(errorResponder responder);

// Runs the call. Any exception it raises goes to the error responder (a std::exception or
// anything else is first turned into a platform::exception). True when the call returned.
bool dispatch(const std::function<void()>& call);

// Listeners of one kind, called in registration order. One event is one dispatch: an exception
// leaving a listener ends that event, so the listeners after it do not run, and it reaches the
// error responder once.
template <class... Args> class listeners {
public:
    using listener = std::function<void(Args...)>;

    void add(listener l) { list_.push_back(std::move(l)); }
    bool empty() const { return list_.empty(); }

    void fire(Args... args) const {
        // A listener may register further listeners: they run from the next event on.
        const auto current = list_;
        dispatch([&] {
            for (const auto& l : current)
                l(args...);
        });
    }

private:
    std::vector<listener> list_;
};

} // namespace platform::events
