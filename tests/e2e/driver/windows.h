#pragma once
// Finding the program's windows and controls the way a user tells them apart: by window title,
// button caption, tooltip and place, never by the program's own classes.

#include <QList>
#include <QString>

class QAbstractButton;
class QAction;
class QMainWindow;
class QMdiSubWindow;
class QPlainTextEdit;
class QTableWidget;
class QTreeView;
class QWidget;

namespace e2eDriver::windows {

// The frame titled "Tessaly", once it is on screen.
QMainWindow* frame();
// The frame's child windows with that title, in the order they were opened.
QList<QMdiSubWindow*> childWindows(const QString& title);
// The modal dialog in front, if any.
QWidget* modalDialog();

// A button of that caption inside a window.
QAbstractButton* buttonWithText(QWidget* window, const QString& caption);
// A toolbar button of the frame by its tooltip.
QAbstractButton* toolbarButton(const QString& tooltip);
// A menu item of the frame's menu bar by its path of captions, e.g. {"&Help", "&About"}.
QAction* menuItem(const QStringList& path);

// A form's controls: its text editor, its tree, its tables from top to bottom.
QPlainTextEdit* editorOf(QWidget* form);
QTreeView* treeOf(QWidget* form);
QList<QTableWidget*> tablesOf(QWidget* form);

} // namespace e2eDriver::windows
