#pragma once
// An icon of the executable's resources, shown at its own size.

#include "platform/ui/controlSupport.h"

class QLabel;

namespace platform {

class iconControl : public controlSupport {
public:
    explicit iconControl(window* container);

    // A missing icon shows nothing; it is not an error.
    void setIcon(unsigned resourceId);
    QLabel* label() const;
};

} // namespace platform
