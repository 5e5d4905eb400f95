/*
 * Finds controls by searching Qt's widget trees under the visible top-level main window titled
 * "Tessaly". Each lookup returns null or an empty list when the thing is not there yet, so the
 * script runner's steps can poll them on every tick. Searches use findChildren, so controls nested
 * at any depth are found.
 */
#include "windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

namespace e2eDriver::windows {

QMainWindow* frame() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w))
            if (main->isVisible() && main->windowTitle() == u"Tessaly")
                return main;
    return nullptr;
}

// CreationOrder gives the order the windows were opened. Hidden child windows are included;
// callers check visibility themselves.
QList<QMdiSubWindow*> childWindows(const QString& title) {
    QList<QMdiSubWindow*> found;
    QMainWindow* f = frame();
    auto* area = f ? f->findChild<QMdiArea*>() : nullptr;
    if (!area)
        return found;
    for (QMdiSubWindow* s : area->subWindowList(QMdiArea::CreationOrder))
        if (s->windowTitle() == title)
            found << s;
    return found;
}

QWidget* modalDialog() {
    // The topmost modal widget Qt has on its stack, or null when none is shown.
    return QApplication::activeModalWidget();
}

QAbstractButton* buttonWithText(QWidget* window, const QString& caption) {
    if (!window)
        return nullptr;
    // The first visible match in findChildren order wins. The caption is compared exactly with the
    // button's text, including any '&' shortcut marker, so "OK" does not match "&OK".
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == caption && b->isVisible())
            return b;
    return nullptr;
}

QAbstractButton* toolbarButton(const QString& tooltip) {
    QMainWindow* f = frame();
    if (!f)
        return nullptr;
    for (QToolBar* bar : f->findChildren<QToolBar*>())
        for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
            if (b->toolTip() == tooltip && b->isVisible())
                return b;
    return nullptr;
}

QAction* menuItem(const QStringList& path) {
    QMainWindow* f = frame();
    if (!f || path.isEmpty())
        return nullptr;
    // Each level is matched exactly. When several items share a caption, the last one wins. A path
    // that goes past an item with no menu finds nothing, because the next level is empty.
    QList<QAction*> level = f->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* a : level)
            if (a->text() == caption)
                found = a;
        if (!found)
            return nullptr;
        level = found->menu() ? found->menu()->actions() : QList<QAction*>{};
    }
    return found;
}

QPlainTextEdit* editorOf(QWidget* form) {
    return form ? form->findChild<QPlainTextEdit*>() : nullptr;
}

QTreeView* treeOf(QWidget* form) {
    return form ? form->findChild<QTreeView*>() : nullptr;
}

QList<QTableWidget*> tablesOf(QWidget* form) {
    QList<QTableWidget*> tables =
        form ? form->findChildren<QTableWidget*>() : QList<QTableWidget*>{};
    // Ordered by each table's top edge relative to the form.
    std::sort(tables.begin(), tables.end(), [form](QWidget* a, QWidget* b) {
        return a->mapTo(form, QPoint()).y() < b->mapTo(form, QPoint()).y();
    });
    return tables;
}

} // namespace e2eDriver::windows
