// The real program, logged in through Kerberos with its built-in connection string: a user's
// session from the first Messages line to File/Exit, and the same session without a ticket.

#include "../standin/OdbcClient.h"
#include "aboutLines.h"
#include "programFixture.h"

#include <QJsonArray>

#include <gmock/gmock.h>

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const QString internalError =
    QStringLiteral("An internal error has occurred.\nPlease send a bug report to your vendor.");

class wholeProgram : public programFixture {};

TEST_F(wholeProgram, ConnectsWorksThroughAFormulaShowsAboutAndEnds) {
    const connectOutcome expected = connectAsTheProgram();
    ASSERT_TRUE(expected.connected) << expected.sqlState << " " << expected.message;
    // Rows stored children before parents, so the tree takes several passes to build.
    const QString formula = QStringLiteral("p \\lor \\neg p");
    const auto commands = checkFormula(formula);

    const programReport report = run(script({
        {"read-messages at start", "toolbar New", "form 1"},
        workThrough(formula, commands),
        {"read-messages at end", "menu &Help/&About", "expect-dialog About", "press &OK",
         "menu &File/E&xit"},
    }));

    ASSERT_FALSE(report.timedOut) << report.describe();
    EXPECT_EQ(report.exitStatus, 0) << report.describe();
    ASSERT_TRUE(report.scriptDone()) << report.describe();

    // The first line is the connection, with the string as the driver completed it.
    const QString connected =
        QStringLiteral("Connected (%1)\n").arg(QString::fromStdString(expected.completed));
    EXPECT_EQ(messages(report, "at start"), connected.toStdString());
    // Then every statement on a line of its own, in the order the buttons sent them.
    EXPECT_EQ(messages(report, "at end"),
              (connected + u'\n' + statementsOf(commands).join(u'\n')).toStdString());
    // Help/About and the way out write nothing: the Messages window goes with the same text,
    // and nothing reaches the process's own standard output.
    EXPECT_EQ(report.messagesWhenClosed(), std::optional(messages(report, "at end")));
    EXPECT_EQ(report.standardOutput, "");

    // The tree and both tables after each button, as the database answers the same statements.
    standin::tds::test::OdbcClient client(server().connectionString());
    const auto forms = replay(client, formula, commands);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE("after " + commands[i].button.toStdString());
        EXPECT_EQ(json(formSeen(report, QStringLiteral("after ") + commands[i].button)),
                  json(forms[i]));
    }
    // The answer of CHECK AXIOM is a real derivation with both tables filled.
    EXPECT_GT(forms.back()[QStringLiteral("tree")].toArray().size(), 5);
    ASSERT_EQ(forms.back()[QStringLiteral("tables")].toArray().size(), 2);
    for (const QJsonValue table : forms.back()[QStringLiteral("tables")].toArray())
        EXPECT_FALSE(table[QStringLiteral("rows")].toArray().isEmpty());

    const QJsonObject about = dialogOf(report, QStringLiteral("About"));
    EXPECT_EQ(about[QStringLiteral("labels")].toArray().toVariantList(),
              QVariant(aboutLines(programFile())).toList());
    EXPECT_EQ(about[QStringLiteral("labels")][1].toString(),
              QStringLiteral("File Version: " TESSALY_PROJECT_VERSION));
    EXPECT_EQ(about[QStringLiteral("buttons")].toArray(), QJsonArray{QStringLiteral("&OK")});
    EXPECT_EQ(report.dialogsShown(), QStringList{QStringLiteral("About")});

    // The program logged in as the realm's user, through its ticket.
    EXPECT_THAT(server().serverLog(), HasSubstr("'" + realm().userPrincipal() + "' logged in"));
}

TEST_F(wholeProgram, WithoutATicketShowsTheDriversErrorThenEveryCommandOnlyEchoes) {
    realm().destroyTicket();
    const connectOutcome expected = connectAsTheProgram();
    ASSERT_FALSE(expected.connected) << "logged in without a ticket";
    // A quote in the formula stays inside the statement's string literal.
    const QString formula = QStringLiteral("p \\land 'q'");
    const auto commands = checkFormula(formula);

    const programReport report = run(script({
        {"expect-dialog Error", "press &OK", "toolbar New", "form 1"},
        workThrough(formula, commands),
        {"read-messages at end", "menu &File/E&xit"},
    }));

    ASSERT_FALSE(report.timedOut) << report.describe();
    EXPECT_EQ(report.exitStatus, 0) << report.describe();
    ASSERT_TRUE(report.scriptDone()) << report.describe();

    const QJsonObject error = dialogOf(report, QStringLiteral("Error"));
    EXPECT_EQ(error[QStringLiteral("labels")].toArray(), QJsonArray{internalError});
    const QString details = error[QStringLiteral("texts")].toArray().first().toString();
    EXPECT_THAT(details.toStdString(), HasSubstr("SQLDriverConnect"));
    EXPECT_THAT(details.toStdString(), HasSubstr(expected.sqlState));
    EXPECT_THAT(details.toStdString(), HasSubstr(expected.message));
    EXPECT_EQ(error[QStringLiteral("buttons")].toArray(),
              (QJsonArray{QStringLiteral("&Copy"), QStringLiteral("&OK"),
                          QStringLiteral("Close &Application")}));

    // Unconnected: each button echoes its procedure call and goes no further, without a dialog.
    QStringList calls;
    for (const formCommand& c : commands)
        calls << c.statements.front();
    EXPECT_EQ(messages(report, "at end"), (u'\n' + calls.join(u'\n')).toStdString());
    EXPECT_EQ(report.messagesWhenClosed(), std::optional(messages(report, "at end")));
    EXPECT_EQ(report.standardOutput, "");
    EXPECT_THAT(calls.front().toStdString(), HasSubstr("'p \\land ''q'''"));
    EXPECT_EQ(report.dialogsShown(), QStringList{QStringLiteral("Error")});
    for (const formCommand& c : commands) {
        const QJsonObject form = formSeen(report, QStringLiteral("after ") + c.button);
        EXPECT_TRUE(form[QStringLiteral("tree")].toArray().isEmpty()) << json(form);
    }
    EXPECT_THAT(server().serverLog(), Not(HasSubstr("logged in")));
}

} // namespace
} // namespace e2e
