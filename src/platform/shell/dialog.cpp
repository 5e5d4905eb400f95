#include "dialog.h"

#include "propertyLock.h"

#include <QDialog>
#include <QPointer>

namespace platform {
namespace {

QDialog* newDialogWidget(window* parent) {
    auto* widget = new QDialog(parent ? parent->getVpiWindow() : nullptr);
    widget->setFont(fontCreateByName(QStringLiteral("MS Shell Dlg"), 8));
    return widget;
}

} // namespace

dialog::dialog(window* parent) : window(parent, newDialogWidget(parent)) {
    // A dialog keeps its size unless it asks for a sizing border.
    setBorder(border::thinborder);
}

QDialog* dialog::dialogWidget() const {
    return static_cast<QDialog*>(getVpiWindow());
}

void dialog::setModal(bool modal) {
    if (isShown())
        throw propertyCanNoLongerBeSet(QStringLiteral("Modal"));
    modal_ = modal;
}

void dialog::show() {
    QDialog* d = dialogWidget();
    placeControls();
    d->setWindowFlags(Qt::Dialog | frameFlags());
    d->setWindowTitle(getText());
    d->setSizeGripEnabled(false);
    if (hasRect())
        d->setGeometry(pixelRect());
    if (getBorder() != border::sizeborder)
        d->setFixedSize(d->size());
    if (!modal_) {
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        shown();
        return;
    }
    d->setModal(true);
    d->show();
    shown();
    // Closed (by a button or the title bar) when exec returns. The widget, and with it this
    // object, goes once the event loop is back: the caller may still look at the object.
    QPointer<QDialog> guard(d);
    d->exec();
    if (guard)
        guard->deleteLater();
}

} // namespace platform
