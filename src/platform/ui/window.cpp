/*
 * Ties each window object to its widget through a windowLink, a child QObject of the widget. The
 * link sends the widget's resize events to the size listeners once the window is shown. When the
 * widget is destroyed, the link runs the destroy listeners and deletes the window. Rectangle,
 * decoration and font are stored as they are set; show places the controls, gives a parentless
 * widget its frame flags and geometry, shows it, and then marks it shown.
 */
#include "window.h"

#include "controlSupport.h"

#include <QEvent>
#include <algorithm>

namespace platform {

namespace detail {

// Being the widget's child, the link is deleted with the widget, and that deletion is what ends
// the window object.
windowLink::windowLink(window* owner, QWidget* widget) : QObject(widget), owner_(owner) {
    widget->installEventFilter(this);
}

windowLink::~windowLink() {
    // The widget is going: its window goes with it.
    if (window* w = owner_) {
        // widgetDestroyed clears the window's link_ before the delete, so ~window does not call
        // release on this dying link.
        owner_ = nullptr;
        w->widgetDestroyed();
        delete w;
    }
}

window* windowLink::of(const QWidget* widget) {
    if (!widget)
        return nullptr;
    // Only the widget's own link counts, so a widget without a window gets null rather than the
    // window of some widget inside it.
    const auto* link = widget->findChild<windowLink*>(QString(), Qt::FindDirectChildrenOnly);
    return link ? link->owner() : nullptr;
}

bool windowLink::eventFilter(QObject* watched, QEvent* event) {
    // Only the widget's own resize events count, and returning false lets the widget still handle
    // them.
    if (owner_ && watched == parent() && event->type() == QEvent::Resize)
        owner_->widgetResized();
    return false;
}

} // namespace detail

window::window(window* parent, QWidget* widget)
    : parent_(parent), widget_(widget), link_(new detail::windowLink(this, widget)), state_{} {}

window::~window() {
    // Ended other than by its widget, which only a constructor that raised does: the widget
    // stays (with its parent, when it has one) and must not delete this object again.
    if (link_)
        link_->release();
}

void window::widgetDestroyed() {
    link_ = nullptr;
    destroyListeners_.fire(this);
}

void window::widgetResized() {
    // Resizes before shown() runs are not reported to the size listeners.
    if (shown_)
        sizeListeners_.fire(this);
}

void window::setText(const QString& text) {
    text_ = text;
    applyText();
}

void window::applyText() {
    widget_->setWindowTitle(text_);
}

void window::setFont(const QFont& font) {
    widget_->setFont(font);
    placeControls();
}

void window::setRect(const rct& r) {
    rect_ = r;
    hasRect_ = true;
    // Before show, the rectangle is only stored, and show applies it to a parentless widget. Once
    // shown, applyRect takes over, which does nothing in this base class.
    if (shown_)
        applyRect();
}

rct window::getRect() const {
    return rect_;
}

void window::setState(const std::vector<int>& flags) {
    // Adds flags but never removes them: state {17} with flags {17, 18} becomes {17, 18}.
    for (int f : flags)
        if (std::find(state_.begin(), state_.end(), f) == state_.end())
            state_.push_back(f);
}

void window::setDecoration(const frameDecoration& decoration) {
    decoration_ = decoration;
}

void window::setBorder(border b) {
    border_ = b;
}

void window::show() {
    placeControls();
    QWidget* w = widget_;
    // Only a widget without a parent widget gets frame flags and geometry; a child widget is
    // placed by placeControls.
    if (!w->parentWidget()) {
        w->setWindowFlags(Qt::Window | frameFlags());
        if (hasRect_)
            w->setGeometry(pixelRect());
    }
    // Comes after setWindowFlags, because changing a widget's window flags hides it.
    w->show();
    shown();
}

void window::close() {
    frameWidget()->close();
}

QRect window::pixelRect() const {
    QRect r = units().toPixels(rect_);
    // For example, a rectangle at (10, 20) pixels in a window of its own, whose parent's client
    // area starts at (300, 200) on screen, lands at (310, 220).
    if (!widget_->isWindow() || !parent_)
        return r;
    // A window of its own: its rectangle is relative to the parent's client area on screen.
    return r.translated(parent_->clientOrigin());
}

QPoint window::clientOrigin() const {
    return clientWidget()->mapToGlobal(QPoint(0, 0));
}

Qt::WindowFlags window::frameFlags() const {
    // CustomizeWindowHint drops the default title-bar hints, so only the buttons listed in the
    // decoration appear.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint;
    if (!decoration_.hasTitlebar)
        return flags | Qt::FramelessWindowHint;
    flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    for (frameButton b : decoration_.buttons) {
        switch (b) {
        case frameButton::closebutton:
            flags |= Qt::WindowCloseButtonHint;
            break;
        case frameButton::maximizebutton:
            flags |= Qt::WindowMaximizeButtonHint;
            break;
        case frameButton::minimizebutton:
            flags |= Qt::WindowMinimizeButtonHint;
            break;
        }
    }
    return flags;
}

void window::placeControls() {
    // Only the client widget's direct children that carry a control are placed; recursing through
    // each control reaches the controls nested in it.
    for (QObject* child : clientWidget()->children()) {
        auto* control =
            dynamic_cast<controlSupport*>(detail::windowLink::of(qobject_cast<QWidget*>(child)));
        if (!control)
            continue;
        control->place();
        static_cast<window*>(control)->placeControls();
    }
}

void window::shown() {
    state_.erase(std::remove(state_.begin(), state_.end(), windowState::invisible), state_.end());
    // Set before the listeners run, so they already see isShown true; the creation data passed is
    // 0.
    shown_ = true;
    showListeners_.fire(this, 0);
}

} // namespace platform
