#include "menuBar.h"

#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>

namespace platform {
namespace {

// Qt's menu bar puts everything after a separator at its right end when the style asks it
// to draw menu bar separators; the frame's own bar asks for that.
class rightJustifyingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_DrawMenuBarSeparator)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void addItems(QMenu* menu, const std::vector<menuItem>& items,
              const std::function<void(unsigned)>& onCommand) {
    using kind = menuItem::kind;
    for (const auto& item : items) {
        switch (item.itemKind) {
        case kind::separator:
            menu->addSeparator();
            break;
        case kind::popup:
            addItems(menu->addMenu(item.caption), item.items, onCommand);
            break;
        case kind::command: {
            // The text after a tab is shown as the item's shortcut text only.
            QAction* action = menu->addAction(item.caption);
            action->setData(item.command);
            action->setEnabled(!item.grayed);
            const unsigned command = item.command;
            QObject::connect(action, &QAction::triggered, action,
                             [onCommand, command] { onCommand(command); });
            break;
        }
        }
    }
}

QAction* findIn(const QList<QAction*>& actions, unsigned command) {
    for (QAction* action : actions) {
        if (action->menu()) {
            if (QAction* found = findIn(action->menu()->actions(), command))
                return found;
        } else if (!action->isSeparator() && action->data().toUInt() == command) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

void fillMenuBar(QMenuBar* bar, const menuResource& menu,
                 const std::function<void(unsigned)>& onCommand) {
    bar->clear();
    for (const auto& popup : menu.bar) {
        if (popup.itemKind != menuItem::kind::popup)
            continue; // the bar holds popups only
        if (popup.rightJustified) {
            auto* style = new rightJustifyingStyle;
            style->setParent(bar);
            bar->setStyle(style);
            bar->addSeparator();
        }
        addItems(bar->addMenu(popup.caption), popup.items, onCommand);
    }
}

QAction* findMenuCommand(QMenuBar* bar, unsigned command) {
    return findIn(bar->actions(), command);
}

} // namespace platform
