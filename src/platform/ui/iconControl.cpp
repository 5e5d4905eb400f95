/*
 * Shows a resource icon in a label fixed to the icon's first listed size.
 */
#include "iconControl.h"

#include "resources.h"

#include <QLabel>

namespace platform {

iconControl::iconControl(window* container) : controlSupport(container, new QLabel) {}

QLabel* iconControl::label() const {
    return static_cast<QLabel*>(getVpiWindow());
}

void iconControl::setIcon(unsigned resourceId) {
    const QIcon icon = resources::icon(int(resourceId));
    const QList<QSize> sizes = icon.availableSizes();
    // An icon that lists no sizes, such as a null one, takes 32 by 32.
    const QSize own = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
    label()->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(own));
    label()->setFixedSize(own);
    place();
}

} // namespace platform
