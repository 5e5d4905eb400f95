/*
 * Shows a form either as an MDI sub-window of its parent's area or as a top-level window, then
 * applies its rectangle and fixes its size unless its border is sizeborder. Showing again only
 * raises the frame. subWindow_ is a QPointer, so it becomes null once the delete-on-close frame is
 * destroyed.
 */
#include "formWindow.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace platform {
namespace {

// Until it is shown the form waits, hidden, inside its parent so that it goes with it.
QWidget* newFormWidget(window* parent) {
    auto* widget = new QWidget(parent ? parent->getVpiWindow() : nullptr);
    widget->hide();
    return widget;
}

} // namespace

formWindow::formWindow(window* parent) : window(parent, newFormWidget(parent)) {}

void formWindow::show() {
    if (isShown()) {
        frameWidget()->raise();
        return;
    }
    // Controls are placed before the form appears, so it never shows them unplaced.
    placeControls();
    window* parent = getParent();
    if (QMdiArea* area = parent ? parent->mdiArea() : nullptr)
        showInMdiArea(area);
    else
        showAsWindow();
    shown();
}

void formWindow::showInMdiArea(QMdiArea* area) {
    QWidget* form = getVpiWindow();
    subWindow_ = area->addSubWindow(form, Qt::SubWindow | frameFlags());
    subWindow_->setAttribute(Qt::WA_DeleteOnClose);
    subWindow_->setWindowTitle(getText());
    form->show();
    subWindow_->show();
    // The rectangle is applied after both are shown, once the frame has its title bar and border.
    applyRect();
}

void formWindow::showAsWindow() {
    QWidget* form = getVpiWindow();
    window* parent = getParent();
    form->setParent(parent ? parent->getVpiWindow() : nullptr, Qt::Window | frameFlags());
    form->setAttribute(Qt::WA_DeleteOnClose);
    applyRect();
    form->show();
}

void formWindow::applyRect() {
    QWidget* form = getVpiWindow();
    if (!subWindow_) {
        if (hasRect())
            form->setGeometry(pixelRect());
        if (getBorder() != border::sizeborder)
            form->setFixedSize(form->size());
        return;
    }
    // The rectangle is the form's client area; the MDI frame adds its title bar and border.
    if (hasRect()) {
        const QRect client = pixelRect();
        // Activating the frame's layout brings the form's offset and size inside the frame up to
        // date before they are measured.
        if (QLayout* layout = subWindow_->layout())
            layout->activate();
        const QPoint offset = form->mapTo(subWindow_, QPoint(0, 0));
        const QSize extra = subWindow_->size() - form->size();
        // E.g. client 100,50 at 400x300, with the form at 4,24 in a frame 8 by 28 larger, puts the
        // frame at 96,26 at 408x328.
        subWindow_->setGeometry(QRect(client.topLeft() - offset, client.size() + extra));
    }
    if (getBorder() != border::sizeborder)
        subWindow_->setFixedSize(subWindow_->size());
}

void formWindow::applyText() {
    window::applyText();
    if (subWindow_)
        subWindow_->setWindowTitle(getText());
}

QWidget* formWindow::frameWidget() const {
    return subWindow_ ? static_cast<QWidget*>(subWindow_.data()) : getVpiWindow();
}

} // namespace platform
