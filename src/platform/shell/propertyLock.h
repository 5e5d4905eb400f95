#pragma once
// The exception for a window property that can no longer be set once the window is shown.

#include "platform/core/exception.h"

namespace platform {

inline platform::exception propertyCanNoLongerBeSet(const QString& property) {
    return platform::exception(QStringLiteral("The property can no longer be set"),
                               {{QStringLiteral("Property"), property}});
}

} // namespace platform
