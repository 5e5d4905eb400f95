// The builder on the real tree view: the same items, order, labels, flags and pictures as on
// the plain model tree, and relabelling on collapse and expand.

#include "HeldWindow.h"
#include "derivationRows.h"
#include "fakeTree.h"
#include "formProbe.h"
#include "platform/core/exception.h"
#include "platform/ui/events.h"
#include "platform/ui/formWindow.h"
#include "resources/resourceIdentifiers.h"
#include "treeForm/itemLabels.h"
#include "treeForm/tableRows.h"
#include "treeForm/treeViewTarget.h"

#include <QTreeView>
#include <QtTest>

using namespace treeFormTest;
using namespace treeFormCore;
using ctl = platform::treeViewControl;

// Lets QTest data columns and QFETCH carry these enum types.
Q_DECLARE_METATYPE(treeFormTest::shape)
Q_DECLARE_METATYPE(treeFormTest::rowOrder)

class treeViewBuildTest : public QObject {
    Q_OBJECT

    tessaly::test::heldWindow<platform::formWindow> form;
    // Set by init before each test function, inside a fresh form.
    ctl* tree = nullptr;

    // Each item of the model tree, compared with the tree view's record of it.
    void compareSubtree(const fakeTree& model, std::uint32_t id, const ctl::tree& shown) {
        const nodeLabel& label = model.label(id);
        QCOMPARE(shown.id, id);
        QCOMPARE(shown.text, label.text);
        // Every item shows expanded after the build, followed by bold when its label is bold; the
        // view must give the flags in this order.
        const std::vector<ctl::itemStateFlag> flags =
            label.bold ? std::vector{ctl::expanded, ctl::bold} : std::vector{ctl::expanded};
        QCOMPARE(shown.flags, flags);
        // Both pictures are the tree item picture, on every item.
        QCOMPARE(shown.bitmap, int(resourceIdentifiers::idb_tree_item));
        QCOMPARE(shown.selectedBitmap, int(resourceIdentifiers::idb_tree_item));
        const auto& children = model.children(id);
        QCOMPARE(shown.children.size(), children.size());
        // Children are compared in order, so the view must keep the model's insertion order.
        for (std::size_t i = 0; i < children.size(); ++i)
            compareSubtree(model, children[i], shown.children[i]);
    }

private slots:
    // QtTest runs this before each test function: a new form holding a 200 by 200 tree view,
    // shown.
    void init() {
        form.reset(new platform::formWindow(nullptr));
        tree = new ctl(form.get());
        tree->setSize(200, 200);
        form->show();
    }
    // Runs after each test function; dropping the form ends that test's view.
    void cleanup() { form.reset(); }

    // Twelve rows, each named by name of the shape followed by name of the order.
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
        // Bad rows are on, so leftover rows are compared as well.
        const rowStore input = derivationRows({form, order, true, 300, 5});
        fakeTree model;
        rowStore modelRows = input;
        labelStore modelLabels;
        int ppp = 0;
        // The plain model tree is the expected result; ppp is back at 0 after rtr and is reused
        // below.
        treeBuilder(model, modelRows, modelLabels, ppp).rtr(1);

        rowStore rows = input;
        labelStore labels;
        // The same builder, now inserting into the tree view through treeViewTarget.
        treeViewTarget target(*tree);
        treeBuilder(target, rows, labels, ppp).rtr(1);

        QCOMPARE(tree->itemCount(), model.size());
        // Both builds must defer and keep the same rows.
        QCOMPARE(rows, modelRows);
        QTreeView* view = tree->treeView();
        // Top-level count and texts are read through the view's own model, not through the tree
        // control.
        QCOMPARE(std::size_t(view->model()->rowCount()), model.topLevel().size());
        for (std::size_t i = 0; i < model.topLevel().size(); ++i) {
            QCOMPARE(view->model()->index(int(i), 0).data().toString(),
                     model.label(model.topLevel()[i]).text);
            // getPart gives a copy of the subtree, compared with the model recursively.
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
        // Random order with no bad rows, so every row has an id column.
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
        // Row i refers to ids[(i*37) % ids.size()]; its last column is "[t]" when i is a multiple
        // of 7, else "u" when i is a multiple of 3, else empty: i=0 gives "[t]", i=3 "u", i=4 "".
        // The 3-column first row gives no table row, so 151 rows in give 150 out.
        for (int i = 0; i < 150; ++i)
            unifier.append({QString::number(i), "V", ids[(i * 37) % ids.size()],
                            i % 7 == 0 ? "[t]" : (i % 3 ? "" : "u")});
        const std::vector<tableRow> rows = unifierTableRows(unifier, *tree);
        QCOMPARE(rows.size(), std::size_t(150));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Skips the 3-column first row: table row i comes from unifier row i+1.
            const QStringList& r = unifier[qsizetype(i) + 1];
            // The expected term is the referenced subtree's one-line text with column 3 as the
            // given text, so "[t]" rows show "[t]" and "u" rows show the fold.
            const QString term = itemLabels::treeStrNew(tree->getPart(r[2].toUInt()), r[3]);
            // Column 4 holds the term, column 3 the reference as written, and column 2 the arrow.
            QCOMPARE(rows[i][4].text, term);
            QCOMPARE(rows[i][3].text, r[2]);
            QCOMPARE(rows[i][2].text, QStringLiteral("->"));
        }
    }

    void unifierFirstBadRowRaises_data() {
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("itemZero");
        // Only the first bad reference raises: letters before 99 give the number error, and 99
        // before letters gives the identifier error. Reference 0 is rejected even when an item 0
        // exists, and an empty reference fails as a number.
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
        // Item 1 only; the itemZero case adds item 0 under it.
        rowStore derivation{{"", "1", "", "0", "a"}};
        if (itemZero)
            derivation.append({"", "0", "", "1", "z"});
        labelStore labels;
        int ppp = 0;
        treeViewTarget target(*tree);
        treeBuilder(target, derivation, labels, ppp).rtr(1);
        rowStore unifier;
        // Each row carries a ready term in its last column and one of the references in column 2.
        for (const QString& ref : references)
            unifier.append({"7", "X", ref, "[ready]"});
        try {
            unifierTableRows(unifier, *tree);
            // Reached only if unifierTableRows returns without throwing.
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
        // Each finished expand or collapse is handed to relabel; the checks below show it swapping
        // the item's text between its fold and its stored label.
        tree->addExpandEndListener([&](ctl* source, ctl::itemId id, bool expandedNow) {
            relabel.onExpand(source, id, expandedNow);
        });
        QTreeView* view = tree->treeView();
        // Selects the item whose shown text is given and sends one key; a failed QVERIFY2 returns
        // only from this lambda.
        auto key = [&](const QString& text, Qt::Key k) {
            const QModelIndex found = findItem(view, text);
            QVERIFY2(found.isValid(), qPrintable(text));
            view->setCurrentIndex(found);
            QTest::keyClick(view, k);
        };
        // The tree item picture, 16 by 16, on every item.
        QCOMPARE(view->model()
                     ->index(0, 0)
                     .data(Qt::DecorationRole)
                     .value<QIcon>()
                     .availableSizes()
                     .value(0),
                 QSize(16, 16));
        // Left on the expanded A collapses it: A shows its fold and loses the expanded flag, and
        // since A is not bold, no flag is left.
        key("A", Qt::Key_Left);
        QCOMPARE(tree->getItem(1).text, QStringLiteral("A(B(D),C)"));
        QCOMPARE(tree->getItem(1).flags, std::vector<ctl::itemStateFlag>{});
        // Right expands A again, and its stored label "A" comes back.
        key("A(B(D),C)", Qt::Key_Right);
        QCOMPARE(tree->getItem(1).text, QStringLiteral("A"));
        QCOMPARE(tree->getItem(1).flags, (std::vector{ctl::expanded}));
        // Collapsing B first leaves it showing "B(D)", so A's fold then holds B's text followed by
        // B's children: "B(D)(D)".
        key("B", Qt::Key_Left);
        key("A", Qt::Key_Left);
        QCOMPARE(tree->getItem(1).text, QStringLiteral("A(B(D)(D),C)"));
        QCOMPARE(tree->getItem(2).text, QStringLiteral("B(D)"));

        // Item 5 came from the id text "05": no label to restore, the fold stays.
        key("¬", Qt::Key_Left);
        QCOMPARE(tree->getItem(5).text, QStringLiteral("¬(x)"));
        key("¬(x)", Qt::Key_Right);
        QCOMPARE(tree->getItem(5).text, QStringLiteral("¬(x)"));
        // The picture and the bold flag are untouched by the relabelling.
        QCOMPARE(tree->getItem(5).bitmap, int(resourceIdentifiers::idb_tree_item));
        QCOMPARE(tree->getItem(5).flags.back(), ctl::bold);
    }

    // The fold of a collapsing item is read where the items stand: the same text, character for
    // character, as treeStrNew of getPart's copy, also with empty and folded texts in it.
    void foldReadInPlaceEqualsTheCopy_data() { unifierTermsAsReadOneByOne_data(); }

    void foldReadInPlaceEqualsTheCopy() {
        QFETCH(shape, form);
        // Random order with bad rows, so the ids below skip rows that never made an item.
        const rowStore input = derivationRows({form, rowOrder::random, true, 300, 11});
        rowStore rows = input;
        labelStore labels;
        int ppp = 0;
        treeViewTarget target(*tree);
        treeBuilder(target, rows, labels, ppp).rtr(1);
        // Distinct nonzero ids of 5-column rows that made an item, in input order; toUInt yields 0
        // for a text that is not a number, so the nonzero test drops those too.
        std::vector<ctl::itemId> ids;
        for (const QStringList& r : input)
            if (const auto id = r.size() == 5 ? std::optional(r[1].toUInt()) : std::nullopt;
                id && *id != 0 && tree->hasItem(*id) &&
                std::find(ids.begin(), ids.end(), *id) == ids.end())
                ids.push_back(*id);
        // Most of the 300 rows must have made an item.
        QVERIFY(ids.size() > 250);
        // Every fifth item gets an empty text and every seventh otherwise its own fold, so the
        // texts read in place include empty ones and ones with brackets and commas: i=0 and i=35
        // are emptied, and i=7 is folded.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ctl::item item = tree->getItem(ids[i]);
            if (i % 5 == 0)
                item.text.clear();
            else if (i % 7 == 0)
                item.text = itemLabels::treeStrNew(tree->getPart(ids[i]), QString());
            tree->setItem(ids[i], item);
        }
        // Each id's whole subtree is compared, so the altered texts also appear inside their
        // ancestors' folds.
        for (ctl::itemId id : ids)
            QCOMPARE(itemLabels::subtreeText(tree->readPart(id)),
                     itemLabels::treeStrNew(tree->getPart(id), QString()));
        // Ids 0 and 4294967295 are not items here, and readPart throws for both.
        for (ctl::itemId missing : {0u, 4294967295u}) {
            QVERIFY(!tree->hasItem(missing));
            QVERIFY_THROWS_EXCEPTION(platform::exception, tree->readPart(missing));
        }
    }

    // Only an item with children can be expanded or collapsed. On a childless item, the one of
    // node id "0" too, no key, click or double-click reaches the expand-end listener or changes
    // what the user sees, and one Left moves to the parent. The build's flags stay as they were.
    void childlessItemsNeitherExpandNorCollapse_data() {
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("id");
        // The leaf's shown text, the parent's shown text that Left must move to, and the leaf's
        // id.
        QTest::newRow("under a negation") << "p"
                                          << "¬" << 3;
        QTest::newRow("node id 0") << "z"
                                   << "A" << 0;
        QTest::newRow("last child") << "├ 4"
                                    << "A" << 4;
    }

    void childlessItemsNeitherExpandNorCollapse() {
        QFETCH(QString, leaf);
        QFETCH(QString, parent);
        QFETCH(int, id);
        labelStore labels;
        int ppp = 0;
        // Items: A at the top with ¬, z and ├ 4 under it, and p under ¬; z has id 0.
        rowStore rows{{"", "1", "", "0", "A"},
                      {"", "2", "", "1", "\\neg"},
                      {"", "3", "", "2", "p"},
                      {"", "0", "", "1", "z"},
                      {"", "4", "", "1", "\\seq"}};
        treeViewTarget target(*tree);
        treeBuilder(target, rows, labels, ppp).rtr(1);
        QCOMPARE(tree->itemCount(), std::size_t(5));
        itemLabels relabel(*tree, labels);
        std::vector<std::pair<ctl::itemId, bool>> calls;
        tree->addExpandEndListener([&](ctl* source, ctl::itemId item, bool expandedNow) {
            calls.emplace_back(item, expandedNow);
            relabel.onExpand(source, item, expandedNow);
        });
        QStringList errors;
        // Collects any error that the events layer reports while the keys and clicks are handled.
        platform::events::setErrorResponder(
            [&](const platform::exception& e) { errors << e.fullText(); });
        QTreeView* view = tree->treeView();
        // The view must be on screen before its item rectangles and mouse clicks mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QString before = dumpItems(view, {});
        // Bold items carry a star in this dump: ¬ and ├ 4.
        QCOMPARE(before, QStringLiteral("A(¬*(p;);z;├ 4*;);"));

        const QModelIndex item = findItem(view, leaf);
        QVERIFY(item.isValid());
        view->setCurrentIndex(item);
        // Plus, Minus, Right and Asterisk, each an expand or collapse key on an item with
        // children.
        for (Qt::Key k : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Right, Qt::Key_Asterisk})
            QTest::keyClick(view, k);
        const QRect r = view->visualRect(item);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
        // Where the branch sign of an item with children would be.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() - view->indentation() / 2, r.center().y()));
        // Made current again so that Left starts from the leaf.
        view->setCurrentIndex(item);
        QTest::keyClick(view, Qt::Key_Left);

        QCOMPARE(view->currentIndex(), findItem(view, parent));
        QCOMPARE(dumpItems(view, {}), before);
        QVERIFY(!view->isExpanded(item));
        // No listener call at all: nothing done on the leaf counts as an expand or collapse.
        QCOMPARE(calls.size(), std::size_t(0));
        QCOMPARE(errors, QStringList());
        // A leaf keeps the expanded flag the build gave it.
        if (id != 0)
            QCOMPARE(tree->getItem(ctl::itemId(id)).flags.front(), ctl::expanded);

        // The same keys on an item with children still fold and unfold it.
        view->setCurrentIndex(findItem(view, "A"));
        // Minus collapses A and Plus expands it; relabel restores "A", so the dump matches the one
        // before.
        QTest::keyClick(view, Qt::Key_Minus);
        QTest::keyClick(view, Qt::Key_Plus);
        const std::vector<std::pair<ctl::itemId, bool>> expected{{1, false}, {1, true}};
        QCOMPARE(calls, expected);
        QCOMPARE(dumpItems(view, {}), before);
        QCOMPARE(errors, QStringList());
        // Clears the responder, whose lambda refers to the local errors list that ends with this
        // function.
        platform::events::setErrorResponder({});
    }
};

// QTEST_MAIN runs each private slot as a test; the moc include builds the Q_OBJECT code for this
// file's class.
QTEST_MAIN(treeViewBuildTest)
#include "treeViewBuildTest.moc"
