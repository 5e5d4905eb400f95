// The tree view: caller ids, its two exceptions, order of children, subtree records, the
// expand-end listener driven by real clicks, and trees too deep for recursion.

#include "HeldWindow.h"
#include "platform/ui/formWindow.h"
#include "platform/ui/resources.h"
#include "platform/ui/treeViewControl.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>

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
    void deepItemsScrollIntoViewSideways();
    void setItemChangesOnlyWhatItIsGiven();
    void expandEndListenerFollowsUserClicks();
    void programmaticChangesCallNoListener();
    void deepChainNeedsNoRecursion();
    void picturesComeFromTheResourceRegistry();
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
    QCOMPARE(f.tree->treeWidget()->topLevelItemCount(), 1);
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
    QCOMPARE(f.tree->treeWidget()->topLevelItem(1)->text(0), QString("second root"));
}

void treeViewTest::getPartCarriesFlagsBitmapsAndCurrentTexts() {
    fixture f;
    f.tree->insertItem(1, 0, treeViewControl::last, "├ 1", expandedBold, 10021, 10022);
    f.tree->insertItem(2, 1, treeViewControl::last, "p", expandedOnly, 7, 8);
    f.tree->treeWidget()->topLevelItem(0)->child(0)->setText(0, "edited");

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
    QVERIFY(f.tree->treeWidget()->topLevelItem(0)->font(0).bold());
    QVERIFY(!f.tree->treeWidget()->topLevelItem(0)->child(0)->font(0).bold());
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
    QCOMPARE(f.tree->treeWidget()->topLevelItemCount(), 0);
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
    QVERIFY(!f.tree->treeWidget()->topLevelItem(0)->isExpanded());
    QVERIFY(!f.tree->treeWidget()->topLevelItem(0)->font(0).bold());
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
    QTreeWidget* w = f.tree->treeWidget();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));

    // The user collapses B with the left arrow key, expands it again by a click on its branch
    // sign and collapses A with the left arrow key.
    QTreeWidgetItem* b = w->topLevelItem(0)->child(0);
    w->setCurrentItem(b);
    QTest::keyClick(w, Qt::Key_Left);
    const QRect r = w->visualItemRect(b);
    QVERIFY(r.isValid());
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() - w->indentation() / 2, r.center().y()));
    w->setCurrentItem(w->topLevelItem(0));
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
    // Deeper than a recursive walk of Qt's items or of the records could go on an 8 MB stack.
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
    f.tree->deleteAllItems();
    QCOMPARE(f.tree->itemCount(), std::size_t(0));
    for (itemId id = 1; id <= depth; ++id)
        f.add(id, id - 1, QString::number(id));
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
    QTreeWidget* w = f.tree->treeWidget();
    const QImage shown = w->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
    QCOMPARE(shown.pixelColor(8, 8), QColor(Qt::red));
    QVERIFY(w->topLevelItem(1)->icon(0).isNull());
    QCOMPARE(f.tree->getItem(2).bitmap, 4712);
}

void treeViewTest::itemZeroIsMadeAtTopLevel() {
    fixture f;
    f.add(1, 0, "A");
    f.add(0, 1, "zero");
    f.add(2, 0, "B"); // parent 0 is top level, never item 0
    QCOMPARE(f.tree->itemCount(), std::size_t(3));
    QCOMPARE(f.tree->treeWidget()->topLevelItemCount(), 2);
    QCOMPARE(f.tree->treeWidget()->topLevelItem(0)->child(0)->text(0), QString("zero"));
    QCOMPARE(raised([&] { f.add(0, 0, "again"); }),
             QString("Item with the same identifier already exists|Item=0"));
    // Id 0 names no item to read, even when an item carries it.
    QCOMPARE(raised([&] { f.tree->getPart(0); }), QString("Bad item identifier|itemId=0"));
    QCOMPARE(raised([&] { f.tree->getItem(0); }), QString("Bad item identifier|itemId=0"));
    QCOMPARE(f.tree->getPart(1).children.at(0).text, QString("zero"));
}

// A chain deeper than the tree is wide: its deepest label can still be scrolled to and read.
void treeViewTest::deepItemsScrollIntoViewSideways() {
    fixture f;
    constexpr itemId depth = 60;
    for (itemId id = 1; id <= depth; ++id)
        f.add(id, id - 1, QStringLiteral("level %1").arg(id));
    f.form->show();
    QTreeWidget* w = f.tree->treeWidget();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTreeWidgetItem* deepest = w->topLevelItem(0);
    while (deepest->childCount() > 0)
        deepest = deepest->child(0);

    w->scrollToItem(deepest);
    QApplication::processEvents();
    const int needed =
        w->indentation() * int(depth) + w->fontMetrics().horizontalAdvance(deepest->text(0));
    QVERIFY2(w->header()->sectionSize(0) >= needed, "the deepest label is cut off");
    QVERIFY(w->horizontalScrollBar()->maximum() > 0);
}

QTEST_MAIN(treeViewTest)
#include "treeViewTest.moc"
