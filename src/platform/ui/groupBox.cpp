/*
 * A group box whose window text becomes the frame's title.
 */
#include "groupBox.h"

#include <QGroupBox>

namespace platform {

groupBox::groupBox(window* container) : controlSupport(container, new QGroupBox) {}

QGroupBox* groupBox::box() const {
    return static_cast<QGroupBox*>(getVpiWindow());
}

void groupBox::applyText() {
    box()->setTitle(getText());
}

} // namespace platform
