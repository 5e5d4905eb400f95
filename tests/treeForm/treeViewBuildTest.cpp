// The builder on the real tree view: the same items, order, labels, flags and pictures as on
// the plain model tree, and relabelling on collapse and expand.

#include "HeldWindow.h"
#include "derivationRows.h"
#include "fakeTree.h"
#include "platform/core/exception.h"
#include "platform/ui/formWindow.h"
#include "resources/resourceIdentifiers.h"
#include "treeForm/itemLabels.h"
#include "treeForm/tableRows.h"
#include "treeForm/treeViewTarget.h"

#include <QTreeWidget>
#include <QtTest>

using namespace treeFormTest;
using namespace treeFormCore;
using ctl = platform::treeViewControl;

Q_DECLARE_METATYPE(treeFormTest::shape)
Q_DECLARE_METATYPE(treeFormTest::rowOrder)

class treeViewBuildTest : public QObject {
    Q_OBJECT

    tessaly::test::heldWindow<platform::formWindow> form;
    ctl* tree = nullptr;

    // Each item of the model tree, compared with the tree view's record of it.
    void compareSubtree(const fakeTree& model, std::uint32_t id, const ctl::tree& shown) {
        const nodeLabel& label = model.label(id);
        QCOMPARE(shown.id, id);
        QCOMPARE(shown.text, label.text);
        const std::vector<ctl::itemStateFlag> flags =
            label.bold ? std::vector{ctl::expanded, ctl::bold} : std::vector{ctl::expanded};
        QCOMPARE(shown.flags, flags);
        QCOMPARE(shown.bitmap, int(resourceIdentifiers::idb_tree_item));
        QCOMPARE(shown.selectedBitmap, int(resourceIdentifiers::idb_tree_item));
        const auto& children = model.children(id);
        QCOMPARE(shown.children.size(), children.size());
        for (std::size_t i = 0; i < children.size(); ++i)
            compareSubtree(model, children[i], shown.children[i]);
    }

private slots:
    void init() {
        form.reset(new platform::formWindow(nullptr));
        tree = new ctl(form.get());
        tree->setSize(200, 200);
        form->show();
    }
    void cleanup() { form.reset(); }

    void sameTreeAsTheModel_data() {
        QTest::addColumn<shape>("form");
        QTest::addColumn<rowOrder>("order");
        for (shape s : {shape::chain, shape::bushy, shape::wide})
            for (rowOrder o : {rowOrder::parentsFirst, rowOrder::random, rowOrder::deepestFirst,
                               rowOrder::childrenFirst})
                QTest::newRow(qPrintable(name(s) + name(o))) << s << o;
    }

    void sameTreeAsTheModel() {
        QFETCH(shape, form);
        QFETCH(rowOrder, order);
        const rowStore input = derivationRows({form, order, true, 300, 5});
        fakeTree model;
        rowStore modelRows = input;
        labelStore modelLabels;
        int ppp = 0;
        treeBuilder(model, modelRows, modelLabels, ppp).rtr(1);

        rowStore rows = input;
        labelStore labels;
        treeViewTarget target(*tree);
        treeBuilder(target, rows, labels, ppp).rtr(1);

        QCOMPARE(tree->itemCount(), model.size());
        QCOMPARE(rows, modelRows);
        QTreeWidget* view = tree->treeWidget();
        QCOMPARE(std::size_t(view->topLevelItemCount()), model.topLevel().size());
        for (std::size_t i = 0; i < model.topLevel().size(); ++i) {
            QCOMPARE(view->topLevelItem(int(i))->text(0), model.label(model.topLevel()[i]).text);
            compareSubtree(model, model.topLevel()[i], tree->getPart(model.topLevel()[i]));
        }
    }

    void unifierTermsAsReadOneByOne_data() {
        QTest::addColumn<shape>("form");
        QTest::newRow("chain") << shape::chain;
        QTest::newRow("bushy") << shape::bushy;
        QTest::newRow("wide") << shape::wide;
    }

    void unifierTermsAsReadOneByOne() {
        QFETCH(shape, form);
        rowStore derivation = derivationRows({form, rowOrder::random, false, 400, 8});
        QStringList ids;
        for (const QStringList& r : derivation)
            ids << r[1];
        labelStore labels;
        int ppp = 0;
        treeViewTarget target(*tree);
        treeBuilder(target, derivation, labels, ppp).rtr(1);
        // Some nodes named twice, some rows with a ready term, one row of another width.
        rowStore unifier{{"x", "y", "z"}};
        for (int i = 0; i < 150; ++i)
            unifier.append({QString::number(i), "V", ids[(i * 37) % ids.size()],
                            i % 7 == 0 ? "[t]" : (i % 3 ? "" : "u")});
        const std::vector<tableRow> rows = unifierTableRows(unifier, *tree);
        QCOMPARE(rows.size(), std::size_t(150));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QStringList& r = unifier[qsizetype(i) + 1];
            const QString term = itemLabels::treeStrNew(tree->getPart(r[2].toUInt()), r[3]);
            QCOMPARE(rows[i][4].text, term);
            QCOMPARE(rows[i][3].text, r[2]);
            QCOMPARE(rows[i][2].text, QStringLiteral("->"));
        }
    }

    void unifierFirstBadRowRaises_data() {
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("itemZero");
        QTest::newRow("letters first")
            << QStringList{"1", "abc", "99"} << "Not an unsigned 32-bit number" << false;
        QTest::newRow("missing first")
            << QStringList{"1", "99", "abc"} << "Bad item identifier" << false;
        QTest::newRow("zero") << QStringList{"0"} << "Bad item identifier" << false;
        QTest::newRow("zero with item 0 in the tree")
            << QStringList{"1", "0"} << "Bad item identifier" << true;
        QTest::newRow("empty") << QStringList{""} << "Not an unsigned 32-bit number" << false;
    }

    void unifierFirstBadRowRaises() {
        QFETCH(QStringList, references);
        QFETCH(QString, description);
        QFETCH(bool, itemZero);
        rowStore derivation{{"", "1", "", "0", "a"}};
        if (itemZero)
            derivation.append({"", "0", "", "1", "z"});
        labelStore labels;
        int ppp = 0;
        treeViewTarget target(*tree);
        treeBuilder(target, derivation, labels, ppp).rtr(1);
        rowStore unifier;
        for (const QString& ref : references)
            unifier.append({"7", "X", ref, "[ready]"});
        try {
            unifierTableRows(unifier, *tree);
            QFAIL("no exception");
        } catch (const platform::exception& e) {
            QCOMPARE(e.description(), description);
        }
    }

    void collapseFoldsExpandRestores() {
        labelStore labels;
        int ppp = 0;
        rowStore rows{{"", "1", "", "0", "A"},      {"", "2", "", "1", "B"},
                      {"", "4", "", "2", "D"},      {"", "3", "", "1", "C"},
                      {"", "05", "", "0", "\\neg"}, {"", "6", "", "5", "x"}};
        treeViewTarget target(*tree);
        treeBuilder(target, rows, labels, ppp).rtr(1);
        itemLabels relabel(*tree, labels);
        tree->addExpandEndListener([&](ctl* source, ctl::itemId id, bool expandedNow) {
            relabel.onExpand(source, id, expandedNow);
        });
        QTreeWidget* view = tree->treeWidget();
        auto key = [&](const QString& text, Qt::Key k) {
            const auto found = view->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
            QVERIFY2(!found.isEmpty(), qPrintable(text));
            view->setCurrentItem(found.front());
            QTest::keyClick(view, k);
        };
        // The tree item picture, 16 by 16, on every item.
        QCOMPARE(view->topLevelItem(0)->icon(0).availableSizes().value(0), QSize(16, 16));
        key("A", Qt::Key_Left);
        QCOMPARE(tree->getItem(1).text, QStringLiteral("A(B(D),C)"));
        QCOMPARE(tree->getItem(1).flags, std::vector<ctl::itemStateFlag>{});
        key("A(B(D),C)", Qt::Key_Right);
        QCOMPARE(tree->getItem(1).text, QStringLiteral("A"));
        QCOMPARE(tree->getItem(1).flags, (std::vector{ctl::expanded}));
        key("B", Qt::Key_Left);
        key("A", Qt::Key_Left);
        QCOMPARE(tree->getItem(1).text, QStringLiteral("A(B(D)(D),C)"));
        QCOMPARE(tree->getItem(2).text, QStringLiteral("B(D)"));

        // Item 5 came from the id text "05": no label to restore, the fold stays.
        key("¬", Qt::Key_Left);
        QCOMPARE(tree->getItem(5).text, QStringLiteral("¬(x)"));
        key("¬(x)", Qt::Key_Right);
        QCOMPARE(tree->getItem(5).text, QStringLiteral("¬(x)"));
        QCOMPARE(tree->getItem(5).bitmap, int(resourceIdentifiers::idb_tree_item));
        QCOMPARE(tree->getItem(5).flags.back(), ctl::bold);
    }
};

QTEST_MAIN(treeViewBuildTest)
#include "treeViewBuildTest.moc"
