// The derivation tree as the user waits for it, each step against a plain QTreeWidget fed the
// same rows in the same run (same labels, pictures and bold kinds, everything expanded, the same
// font and size, shown and painted the same way):
// - rows to painted tree, bushy 100k and chain 20k (goal: at most 1.2);
// - click on CHECK RULES1 to painted tree, through the stand-in, same two shapes (at most 1.2);
// - resident memory added by a 100k load, each side in a process of its own (at most 1.3);
// - collapse of the top node against the plain widget collapsing it and setting the same folded
//   text (at most 2); expand back, and collapse and expand near a leaf (at most 1.5).
// "Painted" means the view's viewport repainted at once. Times are the best of 5 runs (11 for
// folds).
//
// Usage: bench_treeView [nodes for bushy, default 100000] [nodes for chain, default 20000]

#include "DatabaseBrowser/databaseBrowser.h"
#include "StandinFixture.h"
#include "derivationRows.h"
#include "formProbe.h"
#include "plainTree.h"
#include "platform/core/stdio.h"
#include "platform/ui/dialogUnits.h"
#include "platform/ui/formWindow.h"
#include "support/bestOf.h"
#include "treeForm/itemLabels.h"
#include "treeForm/queryRunner.h"
#include "treeForm/statementTexts.h"
#include "treeForm/treeBuilder.h"
#include "treeForm/treeViewTarget.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace treeFormTest;
using namespace treeFormCore;
using treeViewBench::plainTree;

namespace {

constexpr int runs = 5;
// A fold takes a millisecond or two near a leaf: more tries, so that the best is not noise.
constexpr int foldRuns = 11;

// The form's tree control as the proof tree form makes it, shown.
struct ourTree {
    heldWindow<platform::formWindow> form{new platform::formWindow(nullptr)};
    platform::treeViewControl* tree = new platform::treeViewControl(form.get());
    labelStore labels;
    ourTree() {
        form->setFont(platform::fontCreateByName(QStringLiteral("Times New Roman"), 12));
        form->setRect({50, 40, 446, 324});
        tree->setPosition(2, 30);
        tree->setSize(200, 234);
        tree->addExpandEndListener([this](platform::treeViewControl* source,
                                          platform::treeViewControl::itemId id, bool expandedNow) {
            itemLabels(*tree, labels).onExpand(source, id, expandedNow);
        });
        form->show();
        QApplication::processEvents();
    }
    QTreeView& view() const { return *tree->treeView(); }
    void load(const rowStore& input) {
        rowStore rows = input;
        int ppp = 0;
        treeViewTarget target(*tree);
        treeBuilder(target, rows, labels, ppp).rtr(1);
    }
};

void paint(QTreeView& view) {
    view.viewport()->repaint();
}

void settle() {
    QApplication::processEvents();
}

struct row {
    QString what;
    double ours, plain, goal;
};
std::vector<row> results;

void report(const QString& what, double ours, double plain, double goal) {
    results.push_back({what, ours, plain, goal});
    std::printf("%-44s %10.2f %10.2f %7.2f %6.1f\n", qPrintable(what), ours, plain, ours / plain,
                goal);
    std::fflush(stdout);
}

rowStore rowsOf(shape s, int nodes) {
    return derivationRows({s, rowOrder::parentsFirst, false, nodes, 7});
}

// Rows to painted tree, from an empty tree.
void rowsToPainted(const QString& name, const rowStore& input, ourTree& ours, plainTree& plain) {
    const double tOurs = bench::bestOf(
        runs,
        [&] {
            ours.tree->deleteAllItems();
            ours.labels = labelStore();
            settle();
        },
        [&] {
            ours.load(input);
            paint(ours.view());
        });
    const double tPlain = bench::bestOf(
        runs,
        [&] {
            plain.clear();
            settle();
        },
        [&] {
            plain.load(input);
            paint(plain.widget());
        });
    report(QStringLiteral("rows to painted tree, %1").arg(name), tOurs, tPlain, 1.2);
}

// Collapse and expand of one item, with the relabel it brings, against the plain widget doing
// the same and setting the same texts.
void foldAndUnfold(const QString& name, const QModelIndex& ourIndex, ourTree& ours,
                   const QModelIndex& plainIndex, plainTree& plain, double collapseGoal) {
    settle();
    QTreeView& view = ours.view();
    QTreeWidget& widget = plain.widget();
    QTreeWidgetItem* item = widget.itemFromIndex(plainIndex);
    const QString label = item->text(0);
    QString fold;
    double oursCollapse = 1e300, oursExpand = 1e300, plainCollapse = 1e300, plainExpand = 1e300;
    for (int i = 0; i < foldRuns; ++i) {
        oursCollapse = std::min(oursCollapse, bench::bestOf(1, [&] {
                                    view.collapse(ourIndex);
                                    paint(view);
                                }));
        fold = ourIndex.data().toString();
        settle();
        oursExpand = std::min(oursExpand, bench::bestOf(1, [&] {
                                  view.expand(ourIndex);
                                  paint(view);
                              }));
        settle();
        plainCollapse = std::min(plainCollapse, bench::bestOf(1, [&] {
                                     widget.collapse(plainIndex);
                                     item->setText(0, fold);
                                     paint(widget);
                                 }));
        settle();
        plainExpand = std::min(plainExpand, bench::bestOf(1, [&] {
                                   widget.expand(plainIndex);
                                   item->setText(0, label);
                                   paint(widget);
                               }));
        settle();
    }
    if (fold == label || ourIndex.data().toString() != label)
        std::fprintf(stderr, "no relabel seen for %s\n", qPrintable(name));
    report(QStringLiteral("collapse %1 (%2 chars)").arg(name).arg(fold.size()), oursCollapse,
           plainCollapse, collapseGoal);
    report(QStringLiteral("expand back %1").arg(name), oursExpand, plainExpand, 1.5);
}

// Down the first children to an item whose first child has no children.
QModelIndex nearALeaf(QModelIndex index) {
    const QAbstractItemModel* model = index.model();
    while (model->rowCount(model->index(0, 0, index)) > 0)
        index = model->index(0, 0, index);
    return index;
}

void folding(const QString& name, const rowStore& input, ourTree& ours, plainTree& plain) {
    ours.tree->deleteAllItems();
    ours.labels = labelStore();
    plain.clear();
    ours.load(input);
    plain.load(input);
    settle();
    paint(ours.view());
    paint(plain.widget());
    QAbstractItemModel* ourModel = ours.view().model();
    QAbstractItemModel* plainModel = plain.widget().model();
    const QModelIndex ourTop = ourModel->index(0, 0), plainTop = plainModel->index(0, 0);
    foldAndUnfold(QStringLiteral("top node, %1").arg(name), ourTop, ours, plainTop, plain, 2);
    foldAndUnfold(QStringLiteral("near a leaf, %1").arg(name), nearALeaf(ourTop), ours,
                  nearALeaf(plainTop), plain, 1.5);
}

// The stand-in's derivations: a binary heap for bushy, one long chain, chosen by the formula.
std::string derivationSql(int bushy, int chain) {
    auto table = [](const char* shape, int nodes, const char* parent) {
        return "INSERT INTO DERIV WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
               "WHERE I < " +
               std::to_string(nodes) + ") SELECT '" + shape + "', I, 'r' || I, 'x', " + parent +
               ", CASE I % 6 WHEN 0 THEN '\\seq' WHEN 1 THEN '\\neg' WHEN 2 THEN '\\lor' "
               "WHEN 3 THEN '\\land' ELSE 'p' || (I % 7) END FROM N;\nGO\n";
    };
    return "CREATE TABLE DERIV (shape NVARCHAR(10), ord INT, c1 NVARCHAR(10), c3 NVARCHAR(10), "
           "parent INT, kind NVARCHAR(20));\nGO\n" +
           table("bushy", bushy, "I / 2") + table("chain", chain, "I - 1") +
           "CREATE PROCEDURE CHECK_RULES1_MAIN @formula NVARCHAR(4000) AS SET NOCOUNT ON;\n"
           "  SELECT c1, ord, c3, parent, kind FROM DERIV WHERE shape = @formula ORDER BY ord\n"
           "GO\n";
}

// From the click on CHECK RULES1 of a proof tree form to its painted tree, against running the
// same call through the same query runner and loading the plain widget from its rows.
void clickToPainted(int bushy, int chain, plainTree& plain) {
    tessaly::test::StandinServer server(derivationSql(bushy, chain), false);
    stdio::setSink([](const QString&) {});
    databaseBrowser::connect(QString::fromStdString(server.connectionString()));
    const heldWindow<mdiFrame> frame(new mdiFrame);
    frame->mainWindow()->show();
    treeForm* form = treeForm::display(frame.get());
    settle();
    QTreeView& view = *treeFormTestAccess::tree(form).treeView();
    for (const auto& [shapeName, nodes] : {std::pair{"bushy", bushy}, std::pair{"chain", chain}}) {
        const QString formula = QString::fromLatin1(shapeName);
        treeFormTestAccess::formula(form).setEntireText(formula);
        const double tOurs = bench::bestOf(runs, settle, [&] {
            treeFormTestAccess::checkRules(form).pushButton()->click();
            paint(view);
        });
        if (view.model()->rowCount() != 1)
            std::fprintf(stderr, "the form built no tree for %s\n", shapeName);
        rowStore rows;
        const double tPlain = bench::bestOf(runs, settle, [&] {
            plain.clear();
            queryRunner(rows).tableSelect(0, checkRulesCall(formula), {QStringLiteral("UPGE")}, 0);
            plain.load(rows);
            paint(plain.widget());
        });
        report(QStringLiteral("click to painted tree, %1 %2k").arg(shapeName).arg(nodes / 1000),
               tOurs, tPlain, 1.2);
    }
    stdio::setSink({});
}

long residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// In a process of its own: the resident memory a load adds, the rows already in memory.
int memoryChild(const QString& side, int nodes) {
    const rowStore input = rowsOf(shape::bushy, nodes);
    // Both sides make the empty form, so that only the load differs.
    auto ours = std::make_unique<ourTree>();
    std::unique_ptr<plainTree> plain;
    if (side != QLatin1String("ours"))
        plain = std::make_unique<plainTree>(ours->view().font(), ours->view().size());
    settle();
    const long before = residentKb();
    if (!plain) {
        ours->load(input);
        paint(ours->view());
    } else {
        plain->load(input);
        paint(plain->widget());
    }
    settle();
    std::printf("%ld\n", residentKb() - before);
    return 0;
}

double memoryOf(const char* side, int nodes) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("memory"), QString::fromLatin1(side), QString::number(nodes)});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "memory")
        return memoryChild(QString::fromLatin1(argv[2]), std::atoi(argv[3]));
    const int bushy = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int chain = argc > 2 ? std::atoi(argv[2]) : 20000;

    auto ours = std::make_unique<ourTree>();
    plainTree plain(ours->view().font(), ours->view().size());
    std::printf("%-44s %10s %10s %7s %6s\n", "best of 5 or 11, ms (MB)", "Tessaly", "plain",
                "ratio", "goal");
    const rowStore bushyRows = rowsOf(shape::bushy, bushy);
    const rowStore chainRows = rowsOf(shape::chain, chain);
    const QString bushyName = QStringLiteral("bushy %1k").arg(bushy / 1000);
    const QString chainName = QStringLiteral("chain %1k").arg(chain / 1000);
    rowsToPainted(bushyName, bushyRows, *ours, plain);
    rowsToPainted(chainName, chainRows, *ours, plain);
    folding(bushyName, bushyRows, *ours, plain);
    folding(chainName, chainRows, *ours, plain);
    ours->tree->deleteAllItems();
    plain.clear();
    ours.reset();
    clickToPainted(bushy, chain, plain);
    report(QStringLiteral("memory added by a load, bushy %1k").arg(bushy / 1000),
           memoryOf("ours", bushy), memoryOf("plain", bushy), 1.3);

    double worst = 0;
    for (const row& r : results)
        worst = std::max(worst, r.ours / r.plain / r.goal);
    std::printf("every goal met: %s (worst ratio / goal %.2f)\n", worst <= 1 ? "yes" : "no", worst);
    return 0;
}
