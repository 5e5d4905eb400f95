#include "controlSupport.h"

namespace platform {
namespace {

QWidget* adopt(window* container, QWidget* widget) {
    if (!container) {
        delete widget;
        throw platform::exception(QStringLiteral("A control needs a container window"));
    }
    widget->setParent(container->clientWidget());
    // A control added to a window already on screen must be shown by hand.
    if (container->clientWidget()->isVisible())
        widget->show();
    return widget;
}

} // namespace

controlSupport::controlSupport(window* container, QWidget* widget)
    : window(container, adopt(container, widget)) {}

void controlSupport::setPosition(int x, int y) {
    position_ = QPoint(x, y);
    place();
}

void controlSupport::setSize(int width, int height) {
    size_ = QSize(width, height);
    place();
}

void controlSupport::place() {
    const dialogUnits u = getContainer()->units();
    QWidget* w = getVpiWindow();
    if (!size_) {
        // No size of its own: the widget keeps the size it prefers.
        const QSize preferred = w->sizeHint();
        w->setGeometry(QRect(u.toPixels(position_), preferred.isValid() ? preferred : w->size()));
        return;
    }
    // Edges are converted, as dialog templates are, so that adjacent controls meet exactly.
    const rct r{position_.x(), position_.y(), position_.x() + size_->width(),
                position_.y() + size_->height()};
    w->setGeometry(u.toPixels(r));
}

} // namespace platform
