// The unifier table load: 1,000 unifier rows naming nodes of a 10,000-node derivation, each term
// read from the tree, against filling the same table with the same texts computed beforehand.

#include "HeldWindow.h"
#include "derivationRows.h"
#include "platform/ui/formWindow.h"
#include "platform/ui/tableedControl.h"
#include "platform/ui/treeViewControl.h"
#include "support/bestOf.h"
#include "treeForm/tableRows.h"
#include "treeForm/treeBuilder.h"
#include "treeForm/treeViewTarget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <random>

using namespace treeFormTest;
using namespace treeFormCore;
using platform::tableedControl;

namespace {

// Five read-only columns, each 50 wide. Both timed loads rebuild them, so their cost is the same
// on each side.
std::vector<tableedControl::tableedit_column> columns() {
    std::vector<tableedControl::tableedit_column> c;
    for (const char* title : {"REF1", "VAR1", " ", "REF2", "TERM"})
        c.push_back(tableedControl::column({tableedControl::title{title}, tableedControl::width{50},
                                            tableedControl::readonly{1}}));
    return c;
}

} // namespace

// Arguments: derivation nodes (10000) and unifier rows (1000).
int main(int argc, char** argv) {
    // Sets offscreen only when no platform is chosen already.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int nodes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int unifierRows = argc > 2 ? std::atoi(argv[2]) : 1000;

    // Ended through its widget, which owns it, when main returns.
    const tessaly::test::heldWindow<platform::formWindow> form(new platform::formWindow(nullptr));
    auto* tree = new platform::treeViewControl(form.get());
    tree->setSize(200, 234);
    auto* table = new tableedControl(form.get());
    table->setPosition(204, 150);
    table->setSize(190, 114);
    form->show();

    std::printf("%d unifier rows naming nodes of a %d-node derivation; best of 3, in ms\n",
                unifierRows, nodes);
    std::printf("%-8s %10s %12s %7s %12s\n", "shape", "load", "precomputed", "ratio", "term chars");
    for (shape s : {shape::bushy, shape::chain}) {
        tree->deleteAllItems();
        // Parents first with seed 3, so every item can be placed as it comes.
        rowStore derivation = derivationRows({s, rowOrder::parentsFirst, false, nodes, 3});
        std::vector<QString> ids;
        // Keeps each row's node id, so that unifier rows can name random existing nodes.
        for (const QStringList& r : derivation)
            ids.push_back(r[1]);
        labelStore labels;
        int ppp = 0;
        treeViewTarget target(*tree);
        treeBuilder(target, derivation, labels, ppp).rtr(1);

        // Reseeded with 11 for each shape, so both shapes draw the same sequence of picks.
        std::mt19937 rng(11);
        rowStore unifier;
        // Each row holds its index, an X name, a random node id, and "[a]" on every tenth row,
        // otherwise empty; for example i = 20 gives "20", "X20", an id and "[a]".
        for (int i = 0; i < unifierRows; ++i)
            unifier.append({QString::number(i), QStringLiteral("X%1").arg(i),
                            ids[rng() % ids.size()],
                            i % 10 == 0 ? QStringLiteral("[a]") : QString()});

        // Computed once, outside any timing. The texts of column 4 (TERM) are totalled to show how
        // much text a load carries.
        const std::vector<tableRow> precomputed = unifierTableRows(unifier, *tree);
        qsizetype chars = 0;
        for (const tableRow& r : precomputed)
            chars += r[4].text.size();

        // The load also reads each term from the tree through unifierTableRows. The reference only
        // fills the table, so the ratio is the cost of those reads.
        const double load = bench::bestOf(
            3, [&] { table->initTableEd({}, columns(), unifierTableRows(unifier, *tree)); });
        const double reference =
            bench::bestOf(3, [&] { table->initTableEd({}, columns(), precomputed); });
        std::printf("%-8s %10.1f %12.1f %7.2f %12lld\n", qPrintable(name(s)), load, reference,
                    load / reference, static_cast<long long>(chars));
    }
    // Empties the tree before the form that owns it goes away.
    tree->deleteAllItems();
    return 0;
}
