#pragma once
// A framed box with an optional caption that holds controls of its own; their positions are
// relative to the box's inside, in the box's dialog units.

#include "platform/ui/controlSupport.h"

class QGroupBox;

namespace platform {

class groupBox : public controlSupport {
public:
    explicit groupBox(window* container);

    QWidget* clientWidget() const override { return inside_; }
    QGroupBox* box() const;

protected:
    void applyText() override;

private:
    QWidget* inside_;
};

} // namespace platform
