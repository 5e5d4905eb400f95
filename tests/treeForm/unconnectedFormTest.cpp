// The proof tree form in a process that never connected: each click echoes its statement and
// ends quietly, without a dialog.

#include "formProbe.h"
#include "platform/core/stdio.h"
#include "platform/ui/events.h"

#include <QtTest>

using namespace treeFormTest;
using probe = treeFormTestAccess;

class unconnectedFormTest : public QObject {
    Q_OBJECT

private slots:
    void clicksEchoAndEndQuietly() {
        heldWindow<mdiFrame> frame(new mdiFrame);
        frame->show();
        QString out;
        int errors = 0;
        stdio::setSink([&](const QString& t) { out += t; });
        platform::events::setErrorResponder([&](const platform::exception&) { ++errors; });
        treeForm* form = treeForm::display(frame.get());
        // Every click empties the tree before it finds itself unconnected.
        auto click = [&](platform::button& b) {
            out.clear();
            probe::tree(form).insertItem(1, 0, platform::treeViewControl::last, "old", {}, 0, 0);
            QTest::mouseClick(b.pushButton(), Qt::LeftButton);
            QCOMPARE(dumpTree(form), QString());
        };

        // Before any table was given columns, the other two commands leave them so.
        click(probe::applyRule(form));
        QCOMPARE(out, QStringLiteral("\nEXEC APPLY_RULE_ONE "));
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("-"));
        click(probe::checkAxiom(form));
        QCOMPARE(out, QStringLiteral("\nEXEC CHECK_AX "));
        QCOMPARE(dumpTable(probe::unifier(form)), QStringLiteral("-"));

        using T = platform::tableedControl;
        const std::vector<T::tableedit_column> one{T::column({T::title{"NUM"}})};
        probe::rules(form).initTableEd({}, one, {{T::s("kept")}});
        probe::unifier(form).initTableEd({}, one, {{T::s("kept")}});
        probe::formula(form).setEntireText(QStringLiteral("p'"));
        click(probe::checkRules(form));
        QCOMPARE(out, QStringLiteral("\nEXEC CHECK_RULES1_MAIN 'p'''"));
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("NUM|RULE|SIDE"));
        QCOMPARE(dumpTable(probe::unifier(form)), QStringLiteral("[REF1]|VAR1| |[REF2]|TERM"));

        // The other two leave the tables as they were, rows included.
        probe::rules(form).initTableEd({}, one, {{T::s("kept")}});
        click(probe::checkAxiom(form));
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("NUM / kept"));
        QCOMPARE(dumpTable(probe::unifier(form)), QStringLiteral("[REF1]|VAR1| |[REF2]|TERM"));
        click(probe::applyRule(form));
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("NUM / kept"));
        QCOMPARE(dumpTree(form), QString());
        QVERIFY(probe::rowdata(form).isEmpty());
        QCOMPARE(errors, 0);
        stdio::setSink({});
        platform::events::setErrorResponder({});
    }
};

QTEST_MAIN(unconnectedFormTest)
#include "unconnectedFormTest.moc"
