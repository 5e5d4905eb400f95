#include "mainExe.h"

#include "platform/core/exception.h"
#include "platform/core/stdio.h"

namespace platform::mainExe {

void run(const std::function<void()>& operation) {
    // Only an exception raised while writing the description leaves this function.
    try {
        operation();
    } catch (const platform::exception& e) {
        stdio::write(e.fullText() + u'\n');
    } catch (const std::exception& e) {
        stdio::write(QString::fromLocal8Bit(e.what()) + u'\n');
    } catch (...) {
        stdio::write(QStringLiteral("Unknown exception\n"));
    }
}

} // namespace platform::mainExe
