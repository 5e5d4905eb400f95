// The tree view: caller ids, its two exceptions, order of children, subtree records, the
// expand-end listener driven by real clicks, and trees too deep for recursion.

#include "HeldWindow.h"
#include "platform/core/mainStack.h"
#include "platform/ui/formWindow.h"
#include "platform/ui/resources.h"
#include "platform/ui/treeViewControl.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>
#include <memory>
#include <sys/resource.h>

using platform::treeViewControl;
using itemId = treeViewControl::itemId;

namespace {

const std::vector<treeViewControl::itemStateFlag> expandedOnly{treeViewControl::expanded};
const std::vector<treeViewControl::itemStateFlag> expandedBold{treeViewControl::expanded,
                                                               treeViewControl::bold};

// One form with one tree view on it, not shown unless a test shows it.
struct fixture {
    platform::formWindow* form = new platform::formWindow(nullptr);
    treeViewControl* tree = new treeViewControl(form);
    fixture() {
        tree->setPosition(0, 0);
        tree->setSize(200, 200);
    }
    ~fixture() { tessaly::test::endWindow(form); }
    void add(itemId id, itemId parent, const QString& text,
             const std::vector<treeViewControl::itemStateFlag>& flags = expandedOnly) {
        tree->insertItem(id, parent, treeViewControl::last, text, flags, 10021, 10021);
    }
};

// "id:text" of each item, depth first, children in brackets.
QString shape(const treeViewControl::tree& t) {
    QString s = QString::number(t.id) + u':' + t.text;
    if (!t.children.empty()) {
        QStringList parts;
        for (const auto& c : t.children)
            parts << shape(c);
        s += u'[' + parts.join(u',') + u']';
    }
    return s;
}

// The item at that row path in the view, e.g. {0, 1}: the second child of the first item.
QModelIndex at(QTreeView* view, std::initializer_list<int> rows) {
    QModelIndex index;
    for (int row : rows)
        index = view->model()->index(row, 0, index);
    return index;
}
QString textAt(QTreeView* view, std::initializer_list<int> rows) {
    return at(view, rows).data().toString();
}
bool boldAt(QTreeView* view, std::initializer_list<int> rows) {
    return at(view, rows).data(Qt::FontRole).value<QFont>().bold();
}

// The process's stack limit lowered for a while (the kernel checks it as the stack grows).
class stackLimit {
public:
    explicit stackLimit(std::size_t bytes) {
        getrlimit(RLIMIT_STACK, &before_);
        rlimit lowered = before_;
        lowered.rlim_cur = std::min<rlim_t>(bytes, before_.rlim_cur);
        setrlimit(RLIMIT_STACK, &lowered);
    }
    ~stackLimit() { setrlimit(RLIMIT_STACK, &before_); }

private:
    rlimit before_{};
};

// Every label of a subtree in one walk of the part, in no particular order.
QStringList itemLabels(const treeViewControl::part& part) {
    QStringList labels;
    std::vector<treeViewControl::part::node> pending{part.top()};
    while (!pending.empty()) {
        const treeViewControl::part::node n = pending.back();
        pending.pop_back();
        labels << part.text(n);
        for (treeViewControl::part::node child : part.children(n))
            pending.push_back(child);
    }
    return labels;
}

// The exception's description and its one named value, or "none".
QString raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::exception& e) {
        QStringList parts{e.description()};
        for (const auto& [name, value] : e.values())
            parts << name + u'=' + value;
        return parts.join(u'|');
    }
    return QStringLiteral("none");
}

} // namespace

class treeViewTest : public QObject {
    Q_OBJECT
private slots:
    void insertRaisesAndLeavesTreeUnchanged_data();
    void insertRaisesAndLeavesTreeUnchanged();
    void childrenStandInPlacementOrder();
    void getPartCarriesFlagsBitmapsAndCurrentTexts();
    void lookupsRaiseForUnknownIds_data();
    void lookupsRaiseForUnknownIds();
    void deleteAllItemsFreesIds();
    void itemZeroIsMadeAtTopLevel();
    void deepItemsScrollIntoViewSideways_data();
    void deepItemsScrollIntoViewSideways();
    void setItemChangesOnlyWhatItIsGiven();
    void expandEndListenerFollowsUserClicks();
    void programmaticChangesCallNoListener();
    void deepChainNeedsNoRecursion();
    void picturesComeFromTheResourceRegistry();
    void screenReadersReadRowsTextsAndState();
    void longTextsLookAsIfDrawnWhole_data();
    void longTextsLookAsIfDrawnWhole();
    void screenFollowsFoldsAndScrollBars();
};

void treeViewTest::insertRaisesAndLeavesTreeUnchanged_data() {
    QTest::addColumn<uint>("id");
    QTest::addColumn<uint>("parent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown parent") << 7u << 99u << "Bad item identifier|itemId=99";
    QTest::newRow("duplicate top-level id")
        << 1u << 0u << "Item with the same identifier already exists|Item=1";
    QTest::newRow("duplicate child id")
        << 2u << 1u << "Item with the same identifier already exists|Item=2";
    QTest::newRow("largest id under unknown parent")
        << 5u << 4294967295u << "Bad item identifier|itemId=4294967295";
}

void treeViewTest::insertRaisesAndLeavesTreeUnchanged() {
    QFETCH(uint, id);
    QFETCH(uint, parent);
    QFETCH(QString, expected);
    fixture f;
    f.add(1, 0, "A");
    f.add(2, 1, "B");
    const QString before = shape(f.tree->getPart(1));

    QCOMPARE(raised([&] { f.add(id, parent, "X"); }), expected);
    QCOMPARE(shape(f.tree->getPart(1)), before);
    QCOMPARE(f.tree->itemCount(), std::size_t(2));
    QCOMPARE(f.tree->treeView()->model()->rowCount(), 1);
}

void treeViewTest::childrenStandInPlacementOrder() {
    fixture f;
    f.add(10, 0, "root");
    f.add(3, 10, "c");
    f.add(1, 10, "a");
    f.add(4294967295u, 10, "max");
    f.add(2, 1, "a1");
    f.add(20, 0, "second root");
    QCOMPARE(shape(f.tree->getPart(10)), QString("10:root[3:c,1:a[2:a1],4294967295:max]"));
    QCOMPARE(textAt(f.tree->treeView(), {1}), QString("second root"));
}

void treeViewTest::getPartCarriesFlagsBitmapsAndCurrentTexts() {
    fixture f;
    f.tree->insertItem(1, 0, treeViewControl::last, "├ 1", expandedBold, 10021, 10022);
    f.tree->insertItem(2, 1, treeViewControl::last, "p", expandedOnly, 7, 8);
    f.tree->setItem(2, {"edited", expandedOnly, 7, 8});

    const treeViewControl::tree part = f.tree->getPart(1);
    QCOMPARE(part.flags, expandedBold);
    QCOMPARE(part.bitmap, 10021);
    QCOMPARE(part.selectedBitmap, 10022);
    QCOMPARE(part.text, QString("├ 1"));
    QCOMPARE(part.children.size(), std::size_t(1));
    QCOMPARE(part.children[0].text, QString("edited"));
    QCOMPARE(part.children[0].flags, expandedOnly);
    QCOMPARE(part.children[0].bitmap, 7);
    QCOMPARE(part.children[0].selectedBitmap, 8);
    QVERIFY(boldAt(f.tree->treeView(), {0}));
    QVERIFY(!boldAt(f.tree->treeView(), {0, 0}));
}

void treeViewTest::lookupsRaiseForUnknownIds_data() {
    QTest::addColumn<int>("operation");
    QTest::addColumn<uint>("id");
    const char* names[] = {"getPart", "getItem", "setItem"};
    for (int op = 0; op < 3; ++op) {
        QTest::addRow("%s of 0", names[op]) << op << 0u;
        QTest::addRow("%s of unknown", names[op]) << op << 42u;
    }
}

void treeViewTest::lookupsRaiseForUnknownIds() {
    QFETCH(int, operation);
    QFETCH(uint, id);
    fixture f;
    f.add(1, 0, "A");
    const std::function<void()> calls[] = {
        [&] { f.tree->getPart(id); },
        [&] { f.tree->getItem(id); },
        [&] {
            f.tree->setItem(id, {"X", expandedOnly, 1, 1});
        },
    };
    QCOMPARE(raised(calls[operation]), "Bad item identifier|itemId=" + QString::number(id));
    QCOMPARE(f.tree->getItem(1).text, QString("A"));
}

void treeViewTest::deleteAllItemsFreesIds() {
    fixture f;
    f.add(1, 0, "A");
    f.add(2, 1, "B");
    f.tree->deleteAllItems();
    QCOMPARE(f.tree->itemCount(), std::size_t(0));
    QCOMPARE(f.tree->treeView()->model()->rowCount(), 0);
    QCOMPARE(raised([&] { f.tree->getPart(1); }), QString("Bad item identifier|itemId=1"));
    f.add(2, 0, "B again");
    f.add(1, 2, "A again");
    QCOMPARE(shape(f.tree->getPart(2)), QString("2:B again[1:A again]"));
}

void treeViewTest::setItemChangesOnlyWhatItIsGiven() {
    fixture f;
    f.add(1, 0, "A", expandedBold);
    f.add(2, 1, "B");
    treeViewControl::item values = f.tree->getItem(1);
    QCOMPARE(values.flags, expandedBold);
    values.text = "A(B)";
    f.tree->setItem(1, values);
    const treeViewControl::item after = f.tree->getItem(1);
    QCOMPARE(after.text, QString("A(B)"));
    QCOMPARE(after.flags, expandedBold);
    QCOMPARE(after.bitmap, 10021);

    f.tree->setItem(1, {"plain", {}, 5, 6});
    const treeViewControl::item plain = f.tree->getItem(1);
    QCOMPARE(plain.flags, std::vector<treeViewControl::itemStateFlag>{});
    QVERIFY(!f.tree->treeView()->isExpanded(at(f.tree->treeView(), {0})));
    QVERIFY(!boldAt(f.tree->treeView(), {0}));
    QCOMPARE(plain.bitmap, 5);
    QCOMPARE(plain.selectedBitmap, 6);
}

void treeViewTest::expandEndListenerFollowsUserClicks() {
    fixture f;
    f.add(1, 0, "A");
    f.add(2, 1, "B");
    f.add(3, 2, "C");
    std::vector<std::tuple<itemId, bool, QString>> calls;
    // Registration order is kept; each listener sees the state already changed.
    f.tree->addExpandEndListener([&](treeViewControl* source, itemId id, bool expanded) {
        QCOMPARE(source, f.tree);
        calls.emplace_back(id, expanded, "first");
        QCOMPARE(f.tree->getItem(id).flags.empty(), !expanded);
    });
    f.tree->addExpandEndListener([&](treeViewControl*, itemId id, bool expanded) {
        calls.emplace_back(id, expanded, "second");
    });
    f.form->setRect({0, 0, 220, 220});
    f.form->show();
    QTreeView* w = f.tree->treeView();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));

    // The user collapses B with the left arrow key, expands it again by a click on its branch
    // sign and collapses A with the left arrow key.
    const QModelIndex b = at(w, {0, 0});
    w->setCurrentIndex(b);
    QTest::keyClick(w, Qt::Key_Left);
    const QRect r = w->visualRect(b);
    QVERIFY(r.isValid());
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() - w->indentation() / 2, r.center().y()));
    w->setCurrentIndex(at(w, {0}));
    QTest::keyClick(w, Qt::Key_Left);
    using call = std::tuple<itemId, bool, QString>;
    const std::vector<call> expected{{2, false, "first"}, {2, false, "second"},
                                     {2, true, "first"},  {2, true, "second"},
                                     {1, false, "first"}, {1, false, "second"}};
    QCOMPARE(calls, expected);
}

void treeViewTest::programmaticChangesCallNoListener() {
    fixture f;
    int calls = 0;
    f.tree->addExpandEndListener([&](treeViewControl*, itemId, bool) { ++calls; });
    f.form->show();
    f.add(1, 0, "A");
    f.add(2, 1, "B");
    f.tree->setItem(1, {"A", {}, 0, 0});
    f.tree->setItem(1, {"A", expandedOnly, 0, 0});
    f.tree->deleteAllItems();
    QCOMPARE(calls, 0);
}

void treeViewTest::deepChainNeedsNoRecursion() {
    // Deeper than a recursive walk of the items or of the records could go on an 8 MB stack,
    // the usual limit, which holds here whatever this test program raised it to.
    const stackLimit usual(std::size_t(8) << 20);
    constexpr itemId depth = 200000;
    fixture f;
    for (itemId id = 1; id <= depth; ++id)
        f.add(id, id - 1, QString::number(id));
    {
        const treeViewControl::tree part = f.tree->getPart(1);
        const treeViewControl::tree* t = &part;
        itemId seen = 1;
        while (!t->children.empty()) {
            t = &t->children[0];
            ++seen;
        }
        QCOMPARE(seen, depth);
        QCOMPARE(t->text, QString::number(depth));
    }
    QCOMPARE(itemLabels(f.tree->readPart(1)).size(), qsizetype(depth));
    f.tree->deleteAllItems();
    QCOMPARE(f.tree->itemCount(), std::size_t(0));
    for (itemId id = 1; id <= depth; ++id)
        f.add(id, id - 1, QString::number(id));
    // Events processed while the form is hidden lay nothing out.
    QApplication::processEvents();
    // The form goes with its full tree at the end of the test.
}

void treeViewTest::picturesComeFromTheResourceRegistry() {
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    platform::resources::setBitmap(4711, picture);
    fixture f;
    f.tree->insertItem(1, 0, treeViewControl::last, "known", expandedOnly, 4711, 4711);
    // A picture that no resource provides shows nothing and raises nothing.
    f.tree->insertItem(2, 0, treeViewControl::last, "unknown", expandedOnly, 4712, 4712);
    QTreeView* w = f.tree->treeView();
    const QImage shown =
        at(w, {0}).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    QCOMPARE(shown.pixelColor(8, 8), QColor(Qt::red));
    QVERIFY(at(w, {1}).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(f.tree->getItem(2).bitmap, 4712);
}

void treeViewTest::itemZeroIsMadeAtTopLevel() {
    fixture f;
    f.add(1, 0, "A");
    f.add(0, 1, "zero");
    f.add(2, 0, "B"); // parent 0 is top level, never item 0
    QCOMPARE(f.tree->itemCount(), std::size_t(3));
    QCOMPARE(f.tree->treeView()->model()->rowCount(), 2);
    QCOMPARE(textAt(f.tree->treeView(), {0, 0}), QString("zero"));
    QCOMPARE(raised([&] { f.add(0, 0, "again"); }),
             QString("Item with the same identifier already exists|Item=0"));
    // Id 0 names no item to read, even when an item carries it.
    QCOMPARE(raised([&] { f.tree->getPart(0); }), QString("Bad item identifier|itemId=0"));
    QCOMPARE(raised([&] { f.tree->getItem(0); }), QString("Bad item identifier|itemId=0"));
    QCOMPARE(f.tree->getPart(1).children.at(0).text, QString("zero"));
}

void treeViewTest::deepItemsScrollIntoViewSideways_data() {
    QTest::addColumn<int>("depth");
    QTest::newRow("deeper than the tree is wide") << 60;
    QTest::newRow("fifty thousand levels") << 50000;
}

// A chain deeper than the tree is wide: every label, the deepest too, can be scrolled to and
// read on screen.
void treeViewTest::deepItemsScrollIntoViewSideways() {
    QFETCH(int, depth);
    fixture f;
    for (itemId id = 1; id <= itemId(depth); ++id)
        f.add(id, id - 1, QStringLiteral("level %1").arg(id));
    f.form->show();
    QTreeView* w = f.tree->treeView();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QModelIndex deepest = at(w, {0});
    while (w->model()->rowCount(deepest) > 0)
        deepest = w->model()->index(0, 0, deepest);
    QCOMPARE(deepest.data().toString(), QStringLiteral("level %1").arg(depth));

    const QString middleText = QStringLiteral("level %1").arg(depth / 2 + 1);
    const QModelIndex middle =
        w->model()->match(at(w, {0}), Qt::DisplayRole, middleText, 1, Qt::MatchRecursive).value(0);
    for (const QModelIndex& item : {deepest, middle, at(w, {0})}) {
        w->scrollTo(item);
        QApplication::processEvents();
        const QRect r = w->visualRect(item);
        const int textWidth = w->fontMetrics().horizontalAdvance(item.data().toString());
        QVERIFY2(w->viewport()->rect().contains(QRect(r.topLeft(), QSize(textWidth, r.height()))),
                 qPrintable(item.data().toString() + " is not on screen"));
        QCOMPARE(w->indexAt(r.center()), item);
    }
    w->scrollTo(deepest);
    QApplication::processEvents();
    const int needed =
        w->indentation() * depth + w->fontMetrics().horizontalAdvance(deepest.data().toString());
    QVERIFY2(w->header()->sectionSize(0) >= needed, "the deepest label is cut off");
    QVERIFY(w->horizontalScrollBar()->maximum() > 0);
}

namespace {

// A row of the tree as a screen reader reads it: text, then "+" expanded, "-" collapsed, and
// nothing for an item that can be neither.
QStringList readAloud(QTreeView* view) {
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view);
    if (!tree || tree->role() != QAccessible::Tree || !tree->tableInterface())
        return {"no accessible tree"};
    QAccessibleTableInterface* table = tree->tableInterface();
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QAccessibleInterface* cell = table->cellAt(r, 0);
        if (!cell)
            return rows << "no cell";
        const QAccessible::State state = cell->state();
        QString row = cell->text(QAccessible::Name);
        if (state.expandable)
            row += state.expanded ? u'+' : u'-';
        else if (state.expanded || state.collapsed)
            row += u'?';
        rows << row;
    }
    return rows;
}

} // namespace

// Screen readers reach the items through Qt's accessibility: the rows on screen, their whole
// texts, however long, and whether each can be and is expanded.
void treeViewTest::screenReadersReadRowsTextsAndState() {
    fixture f;
    f.add(1, 0, "A");
    f.add(2, 1, "B");
    f.add(3, 2, "C");
    f.add(4, 1, "D");
    f.add(5, 0, "E", {});
    f.add(6, 5, "F");
    f.form->show();
    QTreeView* w = f.tree->treeView();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(readAloud(w), (QStringList{"A+", "B+", "C", "D", "E-"}));

    // The user folds B; its folded text is long and drawn cut, but read whole.
    const QString folded = "B(" + QString(20000, u'x') + ")";
    f.tree->addExpandEndListener([&](treeViewControl*, itemId id, bool expandedNow) {
        if (id == 2 && !expandedNow)
            f.tree->setItem(2, {folded, {}, 10021, 10021});
    });
    w->setCurrentIndex(at(w, {0, 0}));
    QTest::keyClick(w, Qt::Key_Left);
    QApplication::processEvents();
    QCOMPARE(readAloud(w), (QStringList{"A+", folded + "-", "D", "E-"}));
    w->setCurrentIndex(at(w, {1}));
    QTest::keyClick(w, Qt::Key_Right);
    QCOMPARE(readAloud(w), (QStringList{"A+", folded + "-", "D", "E+", "F"}));
}

void treeViewTest::longTextsLookAsIfDrawnWhole_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::TextElideMode>("elide");
    QTest::newRow("short") << 40 << 20 << 300 << Qt::ElideRight;
    QTest::newRow("elided in the cell") << 3000 << 20 << 200 << Qt::ElideRight;
    QTest::newRow("cell wider than the view") << 3000 << 20 << 40000 << Qt::ElideRight;
    QTest::newRow("cell scrolled far left") << 20000 << -30000 << 150000 << Qt::ElideRight;
    QTest::newRow("whole text fits the wide cell") << 300 << -200 << 40000 << Qt::ElideRight;
    QTest::newRow("cut off unelided") << 3000 << 20 << 200 << Qt::ElideNone;
    QTest::newRow("elided in the middle") << 3000 << 20 << 200 << Qt::ElideMiddle;
    QTest::newRow("elided on the left") << 3000 << 20 << 200 << Qt::ElideLeft;
}

// The view draws only the beginning of a long text that can be seen; on screen it looks
// exactly as the whole text drawn by Qt's own delegate, elided where the cell ends.
void treeViewTest::longTextsLookAsIfDrawnWhole() {
    QFETCH(int, length);
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(Qt::TextElideMode, elide);
    fixture f;
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral("¬(p%1,˅(q,r)),").arg(i);
    text.truncate(length);
    f.add(1, 0, text, expandedBold);
    f.form->show();
    QTreeView* w = f.tree->treeView();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QStyleOptionViewItem option;
    option.initFrom(w);
    option.widget = w;
    option.font = w->font();
    option.rect = QRect(left, 0, width, 20);
    option.textElideMode = elide;
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    const QModelIndex index = at(w, {0});
    auto drawn = [&](const QAbstractItemDelegate& delegate) {
        QImage image(w->viewport()->width(), 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        return image;
    };
    const QStyledItemDelegate whole;
    QCOMPARE(drawn(*w->itemDelegate()), drawn(whole));
    QCOMPARE(index.data().toString(), text);
}

namespace {

// The window as the screen shows it now, painted bit by bit, and as painted afresh at once.
QImage onScreen(QWidget* window) {
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
QImage paintedAfresh(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Folds that bring or take away either scroll bar, or change their ranges, leave on screen what
// a fresh painting of the window shows: no bar, frame or row is left stale.
void treeViewTest::screenFollowsFoldsAndScrollBars() {
    fixture f;
    constexpr int depth = 60;
    for (itemId id = 1; id <= itemId(depth); ++id)
        f.add(id, id - 1, QStringLiteral("level %1").arg(id));
    QWidget* window = f.form->getVpiWindow();
    f.form->show();
    QTreeView* w = f.tree->treeView();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QModelIndex nearLeaf = at(w, {0});
    while (w->model()->rowCount(w->model()->index(0, 0, nearLeaf)) > 0)
        nearLeaf = w->model()->index(0, 0, nearLeaf);
    QTRY_COMPARE(onScreen(window), paintedAfresh(window));
    QVERIFY(w->horizontalScrollBar()->isVisible() && w->verticalScrollBar()->isVisible());

    const struct {
        const char* step;
        std::function<void()> fold;
        bool barsShown;
    } steps[] = {
        {"collapse near a leaf", [&] { w->collapse(nearLeaf); }, true},
        {"expand near a leaf", [&] { w->expand(nearLeaf); }, true},
        {"collapse the top", [&] { w->collapse(at(w, {0})); }, false},
        {"expand the top", [&] { w->expand(at(w, {0})); }, true},
        {"scroll to the deepest",
         [&] { f.tree->treeView()->scrollTo(w->model()->index(0, 0, nearLeaf)); }, true},
        {"collapse the top, scrolled", [&] { w->collapse(at(w, {0})); }, false},
    };
    for (const auto& s : steps) {
        s.fold();
        QTRY_COMPARE(onScreen(window), paintedAfresh(window));
        QVERIFY2(w->horizontalScrollBar()->isVisible() == s.barsShown &&
                     w->verticalScrollBar()->isVisible() == s.barsShown,
                 s.step);
    }
}

int main(int argc, char** argv) {
    // As the program does: Qt lays out deep trees with one call per level.
    platform::reserveMainStack();
    QApplication app(argc, argv);
    treeViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "treeViewTest.moc"
