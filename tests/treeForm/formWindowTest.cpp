// The proof tree form against a stand-in server: the real buttons clicked, the statement lines
// on standard output, the tree and both tables after each command, and the failure exits.

#include "StatementHandles.h"
#include "connectedServer.h"
#include "formDatabase.h"
#include "formProbe.h"
#include "platform/ui/events.h"
#include "treeForm/queryRunner.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>

using namespace treeFormTest;
using probe = treeFormTestAccess;

namespace {

const QString tree1 = QStringLiteral("├ 1*(p;¬*(˅*(q;r;);););");
// Tree expected after APPLY RULE: a bold "˄" whose children are a bold "¬" over "u", and "s".
const QString tree2 = QStringLiteral("˄*(¬*(u;);s;);");
// The rules table with its three visible titles and no rows, as it stands once columns exist but
// the data is cleared.
const QString emptyRules = QStringLiteral("NUM|RULE|SIDE");
// Each " / " starts a row, so this is three rows of NUM, RULE and SIDE; row 2 has an empty SIDE
// cell.
const QString fullRules = emptyRules + QStringLiteral(" / 1|R∧|L / 2|R˅| / 3|¬L|R");
// REF1 and REF2 are in brackets because they are hidden; the third title is a single blank.
const QString emptyUnifier = QStringLiteral("[REF1]|VAR1| |[REF2]|TERM");
// Three unifier rows; the hidden references 4, 1 and 3 are the tree node ids the terms point at.
const QString fullUnifier = emptyUnifier + QStringLiteral(" / 7|X|->|4|˅(q,r) / 8|Y|->|1|[a,b]"
                                                          " / 9|Z|->|3|¬(˅(q,r))");
// Every echo starts with a newline; this one leaves a quote open that the quoted formula and a
// closing quote complete, e.g. "¬(p ∧ q)" echoes as this text plus "¬(p ∧ q)'".
const QString checkRulesLine = QStringLiteral("\nEXEC CHECK_RULES1_MAIN '");
// Ends with a space and, in these tests, is followed by nothing, so the procedure gets no argument
// from the form.
const QString applyLine = QStringLiteral("\nEXEC APPLY_RULE_ONE ");
const QString axiomLine = QStringLiteral("\nEXEC CHECK_AX ");
// Reload of the rules table, echoed after the procedure line.
const QString rulesLine = QStringLiteral("\nset nocount on SELECT * FROM RULES ");
// Reload of the unifier table, which only CHECK AXIOM sends, after the rules reload.
const QString unifierLine = QStringLiteral("\nset nocount on SELECT * FROM UNIFIER ");

// Beyond the form window's own operations the class offers classInfo and display only.
template <class T>
concept offersValueStr = requires(const platform::value& v) {
    // Satisfied only by a type with a static valueStr callable on a const platform::value.
    T::valueStr(v);
};
// Compile-time guard: giving treeForm such a valueStr breaks the build here.
static_assert(!offersValueStr<treeForm>);

} // namespace

class formWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<connectedServer> connection;
    // Parent for every form a test opens; resetting it in cleanup takes the open forms with it.
    heldWindow<mdiFrame> frame;
    // Everything written to standard output since init or the last takeOut.
    QString out;
    // Exceptions the form reports, captured by the responder set in init in place of the error
    // dialog, so tests can count and inspect them.
    std::vector<platform::exception> errors;
    // Statements that restore the database; change prepends, so cleanup runs them newest first and
    // undoes a later change before an earlier one.
    QStringList undo;

    treeForm* openForm() {
        // Opens a form as a subwindow of the test frame's MDI area.
        treeForm* form = treeForm::display(frame.get());
        return form;
    }
    // A real mouse click on the Qt button, so the form's own click handling runs.
    void click(platform::button& b) { QTest::mouseClick(b.pushButton(), Qt::LeftButton); }
    // Runs SQL on the program's connection without echo; the statement goes at once.
    static void runSql(const QString& sql) {
        // Goes through the program's database layer rather than the form, so nothing reaches the
        // captured output.
        auto statement = databaseBrowser::getTbl(sql);
        QVERIFY(statement.has_value());
    }
    // A text through the program's own query runner, without echo.
    static treeFormCore::rowStore query(const QString& sql) {
        treeFormCore::rowStore rows;
        // Silences the sink and does not restore it, so a test that calls query sees no later
        // echoes in out; such calls come after the out checks.
        stdio::setSink([](const QString&) {});
        // Mode 0 with last argument 0 empties the store and fills it with the result rows, as
        // otherModesKeepRows in queryRunnerTest shows.
        treeFormCore::queryRunner(rows).tableSelect(0, sql, {}, 0);
        return rows;
    }
    // Applies a database change now and records how to reverse it after the test.
    void change(const QString& sql, const QString& undoSql) {
        runSql(sql);
        undo.prepend(undoSql);
    }
    // Returns what was captured and empties out, so the next comparison sees only statements sent
    // afterwards.
    QString takeOut() { return std::exchange(out, QString()); }
    // Each column as title:width in pixels (hidden: 0), then, when the table
    // has a row, the alignment of its cells (l, r, c) and "ro" for read-only; "#" when the
    // rows are numbered.
    static QString columnLayout(platform::tableedControl& t) {
        QTableWidget* w = t.tableWidget();
        QStringList columns;
        for (int c = 0; c < t.columnCount(); ++c) {
            // A hidden column reports width 0 whatever width the widget still holds, e.g.
            // "REF1:0".
            const int width = t.isColumnHidden(c) ? 0 : w->columnWidth(c);
            QString column = t.columnTitle(c) + u':' + QString::number(width);
            // Alignment and editability come from row 0, so a table with no rows gives titles and
            // widths only, e.g. "NUM:50".
            if (const QTableWidgetItem* cell = w->item(0, c)) {
                const int a = cell->textAlignment();
                // Exact matches only: left, right or centre without the vertical flag would fall
                // through to "?".
                column += a == int(Qt::AlignCenter)                     ? QStringLiteral(":c")
                          : a == int(Qt::AlignRight | Qt::AlignVCenter) ? QStringLiteral(":r")
                          : a == int(Qt::AlignLeft | Qt::AlignVCenter)  ? QStringLiteral(":l")
                                                                        : QStringLiteral(":?");
                if (!(cell->flags() & Qt::ItemIsEditable))
                    column += QStringLiteral(":ro");
            }
            columns << column;
        }
        // The vertical header counts as row numbering; with it visible the result starts with "#".
        return (w->verticalHeader()->isVisible() ? QStringLiteral("#") : QString()) +
               columns.join(u'|');
    }

private slots:
    void init() {
        // A new server loaded from formDatabase for each test, so changes and CALLS rows from one
        // test never reach the next.
        connection = std::make_unique<connectedServer>(formDatabase);
        frame.reset(new mdiFrame);
        frame->show();
        out.clear();
        errors.clear();
        // Captures every echo the form and query runner write, starting from an empty out.
        stdio::setSink([this](const QString& t) { out += t; });
        // Exceptions the form would show in a dialog land in errors instead.
        platform::events::setErrorResponder(
            [this](const platform::exception& e) { errors.push_back(e); });
    }

    void cleanup() {
        // Sink and responder are cleared first, so the undo statements and closing forms leave no
        // lambda pointing into this object.
        stdio::setSink({});
        platform::events::setErrorResponder({});
        // Undo runs while the connection still exists; the frame closes before the connection is
        // dropped.
        for (const QString& sql : std::exchange(undo, {}))
            runSql(sql);
        frame.reset();
        connection.reset();
    }

    // Opening alone sends no statement: out stays empty and the server records no call in CALLS.
    void newFormSendsNothing() {
        treeForm* form = openForm();
        QVERIFY(form->isShown());
        QCOMPARE(form->getText(), QStringLiteral("treeForm"));
        QCOMPARE(form->subWindow()->windowTitle(), QStringLiteral("treeForm"));
        QCOMPARE(dumpTree(form), QString());
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("-"));
        QCOMPARE(dumpTable(probe::unifier(form)), QStringLiteral("-"));
        QCOMPARE(probe::formula(form).getEntireText(), QString());
        // Only clipChildren is set.
        QCOMPARE(form->getState(), std::vector<int>{platform::windowState::clipChildren});
        QCOMPARE(form->getFont().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(form->getFont().pointSize(), 12);
        QCOMPARE(form->getBorder(), platform::border::sizeborder);
        QCOMPARE(form->getMenu().what, platform::menuChoice::nomenu);
        QVERIFY(form->getDecoration().hasTitlebar);
        QCOMPARE(
            form->getDecoration().buttons,
            (std::vector{platform::frameButton::closebutton, platform::frameButton::maximizebutton,
                         platform::frameButton::minimizebutton}));
        QCOMPARE(treeForm::classInfo().className, QStringLiteral("treeForm/treeForm"));
        QCOMPARE(treeForm::classInfo().classVersion, QString());
        QCOMPARE(out, QString());
        // Last, because query silences the sink.
        QCOMPARE(query("SELECT COUNT(*) FROM CALLS"), (treeFormCore::rowStore{{"0"}}));
    }

    void controlsStandWhereTheyShould() {
        treeForm* form = openForm();
        const platform::dialogUnits du = form->units();
        // Rectangles as x, y, width, height in dialog units, in the order probe::controls returns:
        // tree, CHECK RULES1, formula, APPLY RULE, rules, CHECK AXIOM, unifier.
        const QRect expected[] = {{2, 30, 200, 234},   {2, 266, 56, 16},    {2, 2, 392, 26},
                                  {60, 266, 56, 16},   {204, 30, 190, 118}, {118, 266, 56, 16},
                                  {204, 150, 190, 114}};
        const auto controls = probe::controls(form);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const QRect r = expected[i];
            QCOMPARE(
                controls[i]->getVpiWindow()->geometry(),
                du.toPixels(platform::rct{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}));
        }
        QCOMPARE(probe::checkRules(form).pushButton()->text(), QStringLiteral("CHECK RULES1"));
        QCOMPARE(probe::applyRule(form).pushButton()->text(), QStringLiteral("APPLY RULE"));
        QCOMPARE(probe::checkAxiom(form).pushButton()->text(), QStringLiteral("CHECK AXIOM"));
        // The form spans 396 by 284 dialog units from (50, 40), and sits at that point in the
        // frame's client area.
        QCOMPARE(form->getVpiWindow()->size(), du.toPixels(platform::rct{50, 40, 446, 324}).size());
        QCOMPARE(form->getVpiWindow()->mapTo(frame->clientWidget(), QPoint(0, 0)),
                 du.toPixels(QPoint(50, 40)));
    }

    // CHECK AXIOM fills the unifier first, so the test shows that CHECK RULES1 empties both tables
    // down to their titles.
    void checkRulesBuildsTheTreeAndEmptiesTables() {
        treeForm* form = openForm();
        click(probe::checkAxiom(form));
        QCOMPARE(dumpTable(probe::unifier(form)), fullUnifier);
        takeOut();
        probe::formula(form).editorWidget()->setPlainText(QStringLiteral("¬(p ∧ q)"));
        click(probe::checkRules(form));
        // The formula goes inside the quotes exactly as typed.
        QCOMPARE(out, checkRulesLine + QStringLiteral("¬(p ∧ q)'"));
        QCOMPARE(dumpTree(form), tree1);
        QCOMPARE(dumpTable(probe::rules(form)), emptyRules);
        QCOMPARE(dumpTable(probe::unifier(form)), emptyUnifier);
        // Only titles and widths, since the emptied tables have no row 0 to read alignment from.
        QCOMPARE(columnLayout(probe::rules(form)), QStringLiteral("NUM:50|RULE:50|SIDE:50"));
        QCOMPARE(columnLayout(probe::unifier(form)),
                 QStringLiteral("REF1:0|VAR1:100| :50|REF2:0|TERM:100"));
        QVERIFY(probe::rowdata(form).isEmpty());
        // ppp reads zero after CHECK RULES1.
        QCOMPARE(probe::ppp(form), 0);
        QVERIFY(errors.empty());
    }

    void applyRuleReloadsRulesOnly() {
        treeForm* form = openForm();
        click(probe::applyRule(form));
        // No unifier statement: APPLY RULE reloads the rules table only, and the untouched unifier
        // still has no columns.
        QCOMPARE(out, applyLine + rulesLine);
        QCOMPARE(dumpTree(form), tree2);
        QCOMPARE(dumpTable(probe::rules(form)), fullRules);
        QCOMPARE(dumpTable(probe::unifier(form)), QStringLiteral("-"));
        QVERIFY(errors.empty());
    }

    // CHECK AXIOM builds the tree, then reloads rules, then the unifier.
    void checkAxiomReloadsBothTables() {
        treeForm* form = openForm();
        click(probe::checkAxiom(form));
        QCOMPARE(out, axiomLine + rulesLine + unifierLine);
        QCOMPARE(dumpTree(form), tree1);
        QCOMPARE(dumpTable(probe::rules(form)), fullRules);
        QCOMPARE(dumpTable(probe::unifier(form)), fullUnifier);
        // The two reference columns, 0 and 3, hold node ids and are hidden.
        QVERIFY(probe::unifier(form).isColumnHidden(0));
        QVERIFY(probe::unifier(form).isColumnHidden(3));
        QCOMPARE(columnLayout(probe::rules(form)),
                 QStringLiteral("NUM:50:c:ro|RULE:50:l:ro|SIDE:50:r:ro"));
        QCOMPARE(columnLayout(probe::unifier(form)),
                 QStringLiteral("REF1:0:c:ro|VAR1:100:c:ro| :50:c:ro|REF2:0:r:ro|TERM:100:c:ro"));
        // The same click again: the ids of the first build are given out again.
        takeOut();
        click(probe::checkAxiom(form));
        QCOMPARE(out, axiomLine + rulesLine + unifierLine);
        QCOMPARE(dumpTree(form), tree1);
        QCOMPARE(dumpTable(probe::unifier(form)), fullUnifier);
        QVERIFY(errors.empty());
    }

    // Collapsing a node relabels it with its folded subtree; expanding it restores the plain
    // label.
    void collapseAndExpandRelabel() {
        treeForm* form = openForm();
        click(probe::checkRules(form));
        QTreeView* view = probe::tree(form).treeView();
        // QTreeView collapses the current item on Left and expands it on Right.
        auto key = [&](const QModelIndex& item, Qt::Key k) {
            QVERIFY(item.isValid());
            view->setCurrentIndex(item);
            QTest::keyClick(view, k);
        };
        key(findItem(form, "├ 1"), Qt::Key_Left);
        // The collapsed root stays bold and carries "-"; its children stay in the model unchanged.
        QCOMPARE(dumpTree(form), QStringLiteral("├ 1(p,¬(˅(q,r)))*-(p;¬*(˅*(q;r;);););"));
        key(findItem(form, "├ 1(p,¬(˅(q,r)))"), Qt::Key_Right);
        QCOMPARE(dumpTree(form), tree1);
        // A collapsed child shows its own fold inside its ancestor's.
        key(findItem(form, "¬"), Qt::Key_Left);
        key(findItem(form, "├ 1"), Qt::Key_Left);
        // The inner fold "¬(˅(q,r))" is nested, and its subtree appears again after it.
        QCOMPARE(view->model()->index(0, 0).data().toString(),
                 QStringLiteral("├ 1(p,¬(˅(q,r))(˅(q,r)))"));

        // Node 5 was "q" first; in the next derivation it is "¬", and gets "q" back on expand.
        click(probe::applyRule(form));
        QCOMPARE(dumpTree(form), tree2);
        key(findItem(form, "¬"), Qt::Key_Left);
        // The collapsed "¬" shows as "¬(u)" and is no longer bold.
        QCOMPARE(dumpTree(form), QStringLiteral("˄*(¬(u)*-(u;);s;);"));
        key(findItem(form, "¬(u)"), Qt::Key_Right);
        // After expanding, node 5 shows "q", the label first recorded for that id, and is bold
        // again.
        QCOMPARE(dumpTree(form), QStringLiteral("˄*(q*(u;);s;);"));
        QVERIFY(errors.empty());
    }

    void procedureWithNoRows() {
        // Turns APPLY RULE into a procedure that returns a result set with no rows; the undo
        // restores the version reading DERIV2.
        change("CREATE OR ALTER PROCEDURE APPLY_RULE_ONE AS SELECT c1, id, c3, parent, kind "
               "FROM DERIV WHERE ord > 100",
               "CREATE OR ALTER PROCEDURE APPLY_RULE_ONE AS SELECT c1, id, c3, parent, kind "
               "FROM DERIV2 ORDER BY ord");
        treeForm* form = openForm();
        click(probe::applyRule(form));
        QCOMPARE(out, applyLine + rulesLine);
        // No rows empties the tree without an error, and the rules reload still follows.
        QCOMPARE(dumpTree(form), QString());
        QCOMPARE(dumpTable(probe::rules(form)), fullRules);
        QVERIFY(errors.empty());
    }

    void procedureWithoutResultSetEndsInTheErrorDialog() {
        // A procedure that sends no result set; the runner fails on closing the cursor, as in
        // queryRunnerTest.
        change("CREATE OR ALTER PROCEDURE CHECK_AX AS UPDATE RULES SET NUM = NUM",
               "CREATE OR ALTER PROCEDURE CHECK_AX AS SELECT c1, id, c3, parent, kind "
               "FROM DERIV ORDER BY ord");
        treeForm* form = openForm();
        click(probe::checkAxiom(form));
        // Neither reload is sent after the failure.
        QCOMPARE(out, axiomLine);
        QCOMPARE(errors.size(), std::size_t{1});
        QCOMPARE(errors[0].value("PredicateName"), QStringLiteral("SQLCloseCursor"));
        QCOMPARE(dumpTree(form), QString());
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("-"));
        QCOMPARE(dumpTable(probe::unifier(form)), QStringLiteral("-"));
        // The failing path still releases its statement handle.
        QCOMPARE(tessaly::test::liveStatementHandles(), 0);
    }

    void checkRulesErrorLeavesItAllEmpty() {
        treeForm* form = openForm();
        click(probe::checkAxiom(form));
        // With DERIV renamed, the next CHECK RULES1 fails on the server with error 208.
        change("ALTER TABLE DERIV RENAME TO DERIV_AWAY", "ALTER TABLE DERIV_AWAY RENAME TO DERIV");
        takeOut();
        click(probe::checkRules(form));
        // The formula editor is empty, so the quotes close at once.
        QCOMPARE(out, checkRulesLine + "'");
        QCOMPARE(errors.size(), std::size_t{1});
        QCOMPARE(errors[0].value("NativeErrorCode"), QStringLiteral("208"));
        QCOMPARE(dumpTree(form), QString());
        // The tables were emptied to their titles before the failing call, and the tree is left
        // empty too.
        QCOMPARE(dumpTable(probe::rules(form)), emptyRules);
        QCOMPARE(dumpTable(probe::unifier(form)), emptyUnifier);
    }

    void missingUnifierKeepsItsTable() {
        treeForm* form = openForm();
        click(probe::checkAxiom(form));
        // Changing one cell shows that the rules table really reloads before the unifier statement
        // fails.
        change("UPDATE RULES SET SIDE = 'new' WHERE NUM = 3",
               "UPDATE RULES SET SIDE = 'R' WHERE NUM = 3");
        change("ALTER TABLE UNIFIER RENAME TO UNIFIER_AWAY",
               "ALTER TABLE UNIFIER_AWAY RENAME TO UNIFIER");
        takeOut();
        click(probe::checkAxiom(form));
        QCOMPARE(out, axiomLine + rulesLine + unifierLine);
        QCOMPARE(errors.size(), std::size_t{1});
        QCOMPARE(errors[0].description(), QStringLiteral("Native ODBC exception"));
        QCOMPARE(errors[0].value("NativeErrorCode"), QStringLiteral("208"));
        QCOMPARE(dumpTree(form), tree1);
        // Rules show the new SIDE, the unifier keeps its previous rows, and the tree is still
        // rebuilt.
        QCOMPARE(dumpTable(probe::rules(form)), QString(fullRules).replace("¬L|R", "¬L|new"));
        QCOMPARE(dumpTable(probe::unifier(form)), fullUnifier);
    }

    void missingRulesStopsBeforeTheUnifier() {
        // Renamed before the form opens, so the rules reload is the first statement to fail.
        change("ALTER TABLE RULES RENAME TO RULES_AWAY", "ALTER TABLE RULES_AWAY RENAME TO RULES");
        treeForm* form = openForm();
        click(probe::checkAxiom(form));
        // The unifier statement is never sent once the rules reload has failed.
        QCOMPARE(out, axiomLine + rulesLine);
        QCOMPARE(errors.size(), std::size_t{1});
        QCOMPARE(errors[0].value("NativeErrorCode"), QStringLiteral("208"));
        QCOMPARE(dumpTree(form), tree1);
        // The rules table never got columns, yet the tree was built before the failure.
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("-"));
    }

    void badUnifierReference_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("description");
        // The first four rows are not unsigned 32-bit numbers: 4294967300 exceeds 4294967295, and
        // NULL and "-4" fail too.
        QTest::newRow("letters") << "abc"
                                 << "Not an unsigned 32-bit number";
        QTest::newRow("null") << "NULL"
                              << "Not an unsigned 32-bit number";
        QTest::newRow("minus") << "'-4'"
                               << "Not an unsigned 32-bit number";
        QTest::newRow("beyond32bits") << "'4294967300'"
                                      << "Not an unsigned 32-bit number";
        // Numbers in range that name no node in the tree; 0 included.
        QTest::newRow("zero") << "'0'"
                              << "Bad item identifier";
        QTest::newRow("notInTree") << "'99'"
                                   << "Bad item identifier";
    }

    void badUnifierReference() {
        QFETCH(QString, reference);
        QFETCH(QString, description);
        treeForm* form = openForm();
        click(probe::checkAxiom(form));
        // The data row holds "abc" bare, so it is quoted here; "NULL" stays bare SQL.
        if (reference == "abc")
            reference = "'abc'";
        // Even a ready term in brackets needs its node in the tree.
        change("INSERT INTO UNIFIER VALUES (10, 'W', " + reference + ", '[x]')",
               "DELETE FROM UNIFIER WHERE REF1 = 10");
        // The second click reads the extra row; one error is raised, and both tables keep what the
        // first click loaded.
        click(probe::checkAxiom(form));
        QCOMPARE(errors.size(), std::size_t{1});
        QCOMPARE(errors[0].description(), description);
        QCOMPARE(dumpTable(probe::unifier(form)), fullUnifier);
        QCOMPARE(dumpTable(probe::rules(form)), fullRules);
    }

    void tablesOfOtherWidthsShowNoRows() {
        // An extra column in each table makes the row widths differ from the form's columns.
        change("ALTER TABLE RULES ADD COLUMN extra INT", "ALTER TABLE RULES DROP COLUMN extra");
        change("ALTER TABLE UNIFIER ADD COLUMN extra INT", "ALTER TABLE UNIFIER DROP COLUMN extra");
        change("INSERT INTO UNIFIER VALUES (10, 'W', 'abc', 't', 1)",
               "DELETE FROM UNIFIER WHERE REF1 = 10");
        treeForm* form = openForm();
        click(probe::checkAxiom(form));
        QVERIFY(errors.empty());
        // Rows of another width are shown as nothing, with no error, only the column titles.
        QCOMPARE(dumpTable(probe::rules(form)), emptyRules);
        QCOMPARE(dumpTable(probe::unifier(form)), emptyUnifier);
    }

    void twoFormsAreIndependent() {
        treeForm* first = openForm();
        treeForm* second = openForm();
        // Both open at the same place in the MDI area.
        QCOMPARE(first->subWindow()->geometry(), second->subWindow()->geometry());
        click(probe::checkAxiom(first));
        QCOMPARE(dumpTree(first), tree1);
        QCOMPARE(dumpTree(second), QString());
        QCOMPARE(dumpTable(probe::rules(second)), QStringLiteral("-"));
        QCOMPARE(dumpTable(probe::unifier(second)), QStringLiteral("-"));
        // The second form's label store has not been touched by the first form's build.
        QCOMPARE(probe::itemname(second).idTextCount(), 0);
        click(probe::applyRule(second));
        QCOMPARE(dumpTree(first), tree1);
        QCOMPARE(dumpTree(second), tree2);
        QCOMPARE(dumpTable(probe::unifier(first)), fullUnifier);
        // Each form keeps its own labels: node 5 was first "q" in one and "¬" in the other.
        QCOMPARE(probe::itemname(first).earliest("5"), QStringLiteral("q"));
        QCOMPARE(probe::itemname(second).earliest("5"), QStringLiteral("¬"));
        // Closing one leaves the other working.
        takeOut();
        first->subWindow()->close();
        // Closing a form sends no statement.
        QCOMPARE(out, QString());
        click(probe::checkRules(second));
        QCOMPARE(dumpTree(second), tree1);
        QVERIFY(errors.empty());
    }

    void resizingMovesNoControl() {
        treeForm* form = openForm();
        auto geometries = [&] {
            QList<QRect> g;
            for (platform::controlSupport* c : probe::controls(form))
                g << c->getVpiWindow()->geometry();
            return g;
        };
        const QList<QRect> before = geometries();
        QMdiSubWindow* sub = form->subWindow();
        // The controls keep their geometry at a larger size, when maximized, and when shrunk below
        // the form's own extent.
        sub->resize(sub->size() + QSize(300, 200));
        QCOMPARE(geometries(), before);
        sub->showMaximized();
        QCOMPARE(geometries(), before);
        sub->showNormal();
        sub->resize(200, 150);
        QCOMPARE(geometries(), before);
    }

    void formulasReachTheProcedureWhole_data() {
        QTest::addColumn<QString>("formula");
        QTest::newRow("empty") << QString();
        QTest::newRow("quote") << QStringLiteral("it's");
        QTest::newRow("onlyQuotes") << QStringLiteral("''''");
        QTest::newRow("injection") << QStringLiteral("'; DROP TABLE RULES; --");
        QTest::newRow("closeAndExec") << QStringLiteral("x' EXEC APPLY_RULE_ONE '");
        QTest::newRow("logic") << QStringLiteral("¬(p ∧ q) → (¬p ∨ ¬q) ⊢ ∀x ∃y ˄ ˅ ├ 𝔄");
        QTest::newRow("linesAndTabs") << QStringLiteral("a\n'b'\r\n\tc  ");
        // 1250 repetitions of an 8-character text give 10000 characters holding 2500 single
        // quotes.
        QTest::newRow("long") << QStringLiteral("p ∧ 'q' ").repeated(1250);
    }

    void formulasReachTheProcedureWhole() {
        QFETCH(QString, formula);
        treeForm* form = openForm();
        probe::formula(form).setEntireText(formula);
        formula = probe::formula(form).getEntireText(); // the editor keeps "\n" for "\r\n"
        click(probe::checkRules(form));
        QString doubled = formula;
        // The echo doubles each single quote, e.g. "it's" becomes "it''s".
        doubled.replace("'", "''");
        QCOMPARE(out, checkRulesLine + doubled + "'");
        QVERIFY(errors.empty());
        QCOMPARE(dumpTree(form), tree1);
        // Marked at the end so that trailing blanks count.
        const auto calls = query("SELECT formula || '|' FROM CALLS ORDER BY n DESC LIMIT 1");
        QCOMPARE(calls.size(), 1);
        // The server stored the formula exactly, with no quote doubled.
        QCOMPARE(calls[0][0], formula + "|");
        // The formulas carrying SQL ran none of it: RULES still has 3 rows and DERIV2 has 4.
        QCOMPARE(query("SELECT COUNT(*) FROM RULES"), (treeFormCore::rowStore{{"3"}}));
        QCOMPARE(query("SELECT COUNT(*) FROM DERIV2"), (treeFormCore::rowStore{{"4"}}));
    }
};

// Builds a main function that runs every private slot of formWindowTest.
QTEST_MAIN(formWindowTest)
#include "formWindowTest.moc"
