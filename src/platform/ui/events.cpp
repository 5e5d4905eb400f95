/*
 * Routes every listener call through dispatch, which turns any escaping exception into a
 * platform::exception and reports it to the responder kept in one function-local static.
 */
#include "events.h"

#include "platform/core/stdio.h"

namespace platform::events {
namespace {

errorResponder& currentResponder() {
    static errorResponder responder;
    return responder;
}

void writeToStdio(const platform::exception& e) {
    stdio::write(e.fullText() + u'\n');
}

void report(const platform::exception& e) {
    // The responder itself may fail (its dialog, say); that must not escape either.
    try {
        if (const auto& responder = currentResponder())
            responder(e);
        else
            writeToStdio(e);
    } catch (...) {
        writeToStdio(e);
    }
}

} // namespace

void setErrorResponder(errorResponder responder) {
    currentResponder() = std::move(responder);
}

bool dispatch(const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const platform::exception& e) {
        report(e);
    } catch (const std::exception& e) {
        // The text of what() is decoded with the local 8-bit encoding.
        report(platform::exception(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        report(platform::exception(QStringLiteral("Unknown exception")));
    }
    // Reached only after an exception has been reported.
    return false;
}

} // namespace platform::events
