#pragma once
// A modeless form. Its parent's MDI area holds it when the parent has one (the application
// window); otherwise it is a window of its own over its parent. show returns at once.

#include "platform/ui/window.h"

#include <QMdiSubWindow>

namespace platform {

// What menu a form has: none, or a menu resource.
struct menuChoice {
    enum kind { nomenu, resmenu } what = nomenu;
    int resid = 0;
};
inline constexpr menuChoice nomenu{menuChoice::nomenu, 0};
inline menuChoice resmenu(int resid) {
    return {menuChoice::resmenu, resid};
}

class formWindow : public window {
public:
    explicit formWindow(window* parent);

    void menuSet(const menuChoice& menu) { menu_ = menu; }
    menuChoice getMenu() const { return menu_; }

    void show() override;

    // The MDI frame around the form while it is open in an MDI area, else none.
    QMdiSubWindow* subWindow() const { return subWindow_; }

protected:
    void applyRect() override;
    void applyText() override;
    QWidget* frameWidget() const override;

private:
    void showInMdiArea(QMdiArea* area);
    void showAsWindow();

    menuChoice menu_;
    QPointer<QMdiSubWindow> subWindow_;
};

} // namespace platform
