#pragma once
// What window tests need around a proof tree form: an MDI frame to open it in, a look at its
// private state, and its tree and tables written out as text.

#include "HeldWindow.h"
#include "platform/ui/window.h"
#include "treeForm/treeForm.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTreeView>

// Reaches the form's fields (declared a friend by treeForm).
struct treeFormTestAccess {
    static platform::treeViewControl& tree(treeForm* f) { return *f->treeview_ctl; }
    static platform::tableedControl& rules(treeForm* f) { return *f->tableed_ctl; }
    static platform::tableedControl& unifier(treeForm* f) { return *f->tableed1_ctl; }
    static platform::editorControl& formula(treeForm* f) { return *f->formula_ctl; }
    static platform::button& checkRules(treeForm* f) { return *f->pushbutton_ctl; }
    static platform::button& applyRule(treeForm* f) { return *f->applyrules_ctl; }
    static platform::button& checkAxiom(treeForm* f) { return *f->checkaxx_ctl; }
    static const treeFormCore::rowStore& rowdata(treeForm* f) { return f->rowdata; }
    static const treeFormCore::labelStore& itemname(treeForm* f) { return f->itemname; }
    static int ppp(treeForm* f) { return f->ppp; }
    static std::vector<platform::controlSupport*> controls(treeForm* f) {
        return {f->treeview_ctl, f->pushbutton_ctl, f->formula_ctl, f->applyrules_ctl,
                f->tableed_ctl,  f->checkaxx_ctl,   f->tableed1_ctl};
    }
};

namespace treeFormTest {

using tessaly::test::heldWindow;

// A frame with an MDI area, as the program's task window has.
class mdiFrame : public platform::window {
public:
    mdiFrame() : window(nullptr, new QMainWindow), area_(new QMdiArea) {
        mainWindow()->setCentralWidget(area_);
        mainWindow()->resize(1200, 900);
    }
    QMdiArea* mdiArea() const override { return area_; }
    QWidget* clientWidget() const override { return area_->viewport(); }
    QMainWindow* mainWindow() const { return static_cast<QMainWindow*>(getVpiWindow()); }

private:
    QMdiArea* area_;
};

// Items as text, children in parentheses, ";" after each; "*" marks bold, "-" an item with
// children that is collapsed.
inline QString dumpItems(const QTreeView* view, const QModelIndex& parent) {
    QString out;
    const QAbstractItemModel* model = view->model();
    for (int i = 0; i < model->rowCount(parent); ++i) {
        const QModelIndex item = model->index(i, 0, parent);
        out += item.data().toString();
        if (item.data(Qt::FontRole).value<QFont>().bold())
            out += u'*';
        const bool hasChildren = model->rowCount(item) > 0;
        if (hasChildren && !view->isExpanded(item))
            out += u'-';
        if (hasChildren)
            out += u'(' + dumpItems(view, item) + u')';
        out += u';';
    }
    return out;
}
inline QString dumpTree(treeForm* f) {
    return dumpItems(treeFormTestAccess::tree(f).treeView(), QModelIndex());
}

// Column titles (hidden ones in brackets), then each row's cells, "|" between cells; or "-" for
// a table that has been given no columns.
inline QString dumpTable(platform::tableedControl& t) {
    if (t.columnCount() == 0)
        return t.rowCount() == 0 ? QStringLiteral("-") : QStringLiteral("rows without columns");
    QStringList titles;
    for (int c = 0; c < t.columnCount(); ++c)
        titles << (t.isColumnHidden(c) ? u'[' + t.columnTitle(c) + u']' : t.columnTitle(c));
    QString out = titles.join(u'|');
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.columnCount(); ++c)
            cells << t.cellText(r, c);
        out += QStringLiteral(" / ") + cells.join(u'|');
    }
    return out;
}

// The first item, in display order, that shows exactly this text; invalid when none does.
inline QModelIndex findItem(const QTreeView* view, const QString& text) {
    const QAbstractItemModel* model = view->model();
    return model
        ->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive)
        .value(0);
}
inline QModelIndex findItem(treeForm* f, const QString& text) {
    return findItem(treeFormTestAccess::tree(f).treeView(), text);
}

} // namespace treeFormTest
