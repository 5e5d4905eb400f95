#pragma once
// A modeless form. Its parent's MDI area holds it when the parent has one (the application
// window); otherwise it is a window of its own over its parent. show returns at once.

#include "platform/ui/menuResource.h"
#include "platform/ui/window.h"

#include <QMdiSubWindow>
#include <memory>

namespace platform {

// What menu a form has: none, or a menu resource of the program, which hands it over.
struct menuChoice {
    enum kind { nomenu, resmenu } what = nomenu;
    int resid = 0;
    std::shared_ptr<const menuResource> menu;
};
inline const menuChoice nomenu{};
inline menuChoice resmenu(menuResource menu) {
    const int resid = int(menu.id);
    return {menuChoice::resmenu, resid, std::make_shared<const menuResource>(std::move(menu))};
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
