#pragma once
// A framed box with an optional caption that holds controls of its own; their positions are
// relative to the box's own top-left corner (frame and caption included, as on a dialog
// template), in the box's dialog units.

#include "platform/ui/controlSupport.h"

class QGroupBox;

namespace platform {

class groupBox : public controlSupport {
public:
    explicit groupBox(window* container);

    QGroupBox* box() const;

protected:
    void applyText() override;
};

} // namespace platform
