// Building the tree of a 100,000-row derivation, in several row orders, against inserting the
// same items straight into the same tree view in one loop. Prints the ratio per order.

#include "HeldWindow.h"
#include "derivationRows.h"
#include "platform/ui/formWindow.h"
#include "platform/ui/treeViewControl.h"
#include "support/bestOf.h"
#include "treeForm/treeBuilder.h"
#include "treeForm/treeViewTarget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <cstdio>
#include <unordered_set>
#include <vector>

using namespace treeFormTest;
using namespace treeFormCore;

namespace {

// Remembers the insertions a build makes, refusing them as the tree view would.
class recorder : public itemTarget {
public:
    // One accepted insertion, kept so it can be replayed later in the same order.
    struct insertion {
        std::uint32_t id, parent;
        nodeLabel label;
    };
    // Refuses an item whose parent is non-zero and not yet inserted, or whose id is already there;
    // parent 0 means top level. What the recorder accepts is therefore what a real target would
    // place.
    bool tryInsertItem(std::uint32_t id, std::uint32_t parent, const nodeLabel& label) override {
        if ((parent != 0 && !ids_.count(parent)) || ids_.count(id))
            return false;
        ids_.insert(id);
        made.push_back({id, parent, label});
        return true;
    }
    // Accepted insertions in order. Its size is the expected item count, and the straight loop
    // replays it.
    std::vector<insertion> made;

private:
    std::unordered_set<std::uint32_t> ids_;
};

constexpr int runs = 5;

} // namespace

// Arguments: the number of rows (100000), and optionally one case such as "bushyrandom".
int main(int argc, char** argv) {
    // Uses the offscreen platform only when none is set; any platform already chosen is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The row count comes from the first argument; a non-numeric argument gives 0 rows.
    const int nodes = argc > 1 ? std::atoi(argv[1]) : 100000;

    // Ended through its widget, which owns it, when main returns.
    const tessaly::test::heldWindow<platform::formWindow> form(new platform::formWindow(nullptr));
    auto* tree = new platform::treeViewControl(form.get());
    tree->setPosition(2, 2);
    tree->setSize(200, 234);
    form->show();

    std::printf("%d-row derivations; times are the best of %d runs, in ms\n", nodes, runs);
    std::printf("%-8s %-14s %10s %10s %7s %14s\n", "shape", "order", "build", "straight", "ratio",
                "build, no view");
    double worst = 0;
    // Two shapes by three orders gives six cases.
    for (shape s : {shape::chain, shape::bushy}) {
        for (rowOrder o : {rowOrder::parentsFirst, rowOrder::random, rowOrder::deepestFirst}) {
            // The second argument names one case as shape plus order, for example "bushyrandom".
            // Every other case is skipped.
            if (argc > 2 && name(s) + name(o) != QString::fromLocal8Bit(argv[2]))
                continue;
            // Seed 7 makes every run of this case see the same rows.
            const rowStore input = derivationRows({s, o, false, nodes, 7});
            recorder expected;
            QElapsedTimer bare;
            {
                rowStore rows = input;
                labelStore labels;
                int ppp = 0;
                bare.start();
                treeBuilder(expected, rows, labels, ppp).rtr(1);
            }
            const double withoutWidget = bare.nsecsElapsed() / 1e6;
            rowStore rows;
            labelStore labels;
            int ppp = 0;
            // The untimed prepare empties the view and restores the rows and an empty label store,
            // so every timed build starts from the same state.
            const double build = bench::bestOf(
                runs,
                [&] {
                    tree->deleteAllItems();
                    rows = input;
                    labels = labelStore();
                },
                [&] {
                    treeViewTarget target(*tree);
                    treeBuilder(target, rows, labels, ppp).rtr(1);
                });
            // The build must place as many items as the recorder accepted. Otherwise the comma
            // expression prints the counts and main returns 1.
            if (tree->itemCount() != expected.made.size())
                return std::fprintf(stderr, "build placed %zu items, expected %zu\n",
                                    tree->itemCount(), expected.made.size()),
                       1;
            // Replays the recorded insertions into a freshly emptied view. This is the cost of the
            // insertions alone, with none of the building work.
            const double straight = bench::bestOf(
                runs, [&] { tree->deleteAllItems(); },
                [&] {
                    treeViewTarget target(*tree);
                    for (const auto& m : expected.made)
                        target.tryInsertItem(m.id, m.parent, m.label);
                });
            // For example, a build of 120 ms against a straight loop of 60 ms gives 2.00, within
            // the goal of 3.
            const double ratio = build / straight;
            worst = std::max(worst, ratio);
            std::printf("%-8s %-14s %10.1f %10.1f %7.2f %14.1f\n", qPrintable(name(s)),
                        qPrintable(name(o)), build, straight, ratio, withoutWidget);
        }
    }
    // Empties the tree before the form, which owns it, is deleted as main returns.
    tree->deleteAllItems();
    std::printf("worst ratio %.2f (goal: at most 3)\n", worst);
    return 0;
}
