#pragma once
// The base of controls: a window created inside a container window (a form, a dialog or a
// group box) and placed there by position and size in the container's dialog units. Controls
// keep to the container's left and top edges: resizing the container moves none of them.

#include "platform/ui/window.h"

#include <optional>

namespace platform {

class controlSupport : public window {
public:
    window* getContainer() const { return getParent(); }

    // Top-left corner in the container's dialog units; the size does not change.
    void setPosition(int x, int y);
    QPoint getPosition() const { return position_; }
    // Size in the container's dialog units; the position does not change.
    void setSize(int width, int height);
    // The size set, or the widget's own size when none is set.
    std::optional<QSize> getSize() const { return size_; }

    // Puts the widget where position and size say, in the container's current units.
    void place();

protected:
    // The widget is made a child of the container's client widget: the control goes with its
    // container.
    controlSupport(window* container, QWidget* widget);
    void applyText() override {}

private:
    QPoint position_;
    std::optional<QSize> size_;
};

} // namespace platform
