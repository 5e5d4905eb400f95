#pragma once
// A dialog over its parent window: modal or not, placed by its rectangle in dialog units
// relative to the parent's client area. A modal dialog's show returns when it is closed.

#include "platform/ui/window.h"

class QDialog;

namespace platform {

class dialog : public window {
public:
    explicit dialog(window* parent);

    // Cannot change once the dialog is shown.
    void setModal(bool modal);
    bool isModal() const { return modal_; }

    void show() override;

    QDialog* dialogWidget() const;

private:
    bool modal_ = false;
};

} // namespace platform
