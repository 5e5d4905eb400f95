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
        mdiFrame frame;
        frame.show();
        QString out;
        int errors = 0;
        stdio::setSink([&](const QString& t) { out += t; });
        platform::events::setErrorResponder([&](const platform::exception&) { ++errors; });
        treeForm* form = treeForm::display(&frame);
        auto click = [&](platform::button& b) {
            out.clear();
            QTest::mouseClick(b.pushButton(), Qt::LeftButton);
        };

        // Before any table was given columns, the other two commands leave them so.
        click(probe::applyRule(form));
        QCOMPARE(out, QStringLiteral("\nEXEC APPLY_RULE_ONE "));
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("-"));
        click(probe::checkAxiom(form));
        QCOMPARE(out, QStringLiteral("\nEXEC CHECK_AX "));
        QCOMPARE(dumpTable(probe::unifier(form)), QStringLiteral("-"));

        probe::formula(form).setEntireText(QStringLiteral("p'"));
        click(probe::checkRules(form));
        QCOMPARE(out, QStringLiteral("\nEXEC CHECK_RULES1_MAIN 'p'''"));
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("NUM|RULE|SIDE"));
        QCOMPARE(dumpTable(probe::unifier(form)), QStringLiteral("[REF1]|VAR1| |[REF2]|TERM"));

        click(probe::checkAxiom(form));
        QCOMPARE(dumpTable(probe::rules(form)), QStringLiteral("NUM|RULE|SIDE"));
        QCOMPARE(dumpTree(form), QString());
        QVERIFY(probe::rowdata(form).isEmpty());
        QCOMPARE(errors, 0);
        stdio::setSink({});
        platform::events::setErrorResponder({});
    }
};

QTEST_MAIN(unconnectedFormTest)
#include "unconnectedFormTest.moc"
