// The program when the database goes away under it, and when its data source is not defined:
// the error dialog shows the driver's (or the driver manager's) error, and the program runs on.

#include "../standin/OdbcClient.h"
#include "programFixture.h"

#include <QJsonArray>

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class reliability : public programFixture {};

TEST_F(reliability, AServerThatDiesShowsTheDriversErrorAndLosesNothingOfTheOtherForms) {
    // Rows deepest level first; the form that keeps it must come through untouched.
    const QString kept = QStringLiteral("\\neg (p \\land \\neg p)");
    const QString failing = QStringLiteral("p");
    const auto keptCommands = checkFormula(kept);
    const auto failingCommands = checkFormula(failing);
    std::vector<QJsonObject> keptForms;
    {
        standin::tds::test::OdbcClient client(server().connectionString());
        keptForms = replay(client, kept, keptCommands);
    }
    const std::string serverPid = std::to_string(server().pid());

    const programReport report = run(script({
        {"toolbar New", "form 1"},
        workThrough(kept, keptCommands),
        {"toolbar New", "form 2", "type " + failing.toStdString(), "click CHECK RULES1",
         "read-form before"},
        // The next command is the first to find the server gone.
        {"kill " + serverPid, "click CHECK AXIOM", "expect-dialog Error", "press &OK"},
        {"read-form after", "form 1", "read-form kept", "read-messages at end"},
        {"toolbar New", "form 3", "menu &File/E&xit"},
    }));

    ASSERT_FALSE(report.timedOut) << report.describe();
    EXPECT_EQ(report.exitStatus, 0) << report.describe();
    ASSERT_TRUE(report.scriptDone()) << report.describe();

    // The statement that found the server gone, with the driver's own words.
    const QJsonObject error = dialogOf(report, QStringLiteral("Error"));
    const std::string details =
        error[QStringLiteral("texts")].toArray().first().toString().toStdString();
    EXPECT_THAT(details, HasSubstr("SQLExecDirect"));
    EXPECT_THAT(details, HasSubstr("EXEC CHECK_AX "));
    EXPECT_THAT(details, HasSubstr("[FreeTDS]"));
    EXPECT_EQ(report.dialogsShown(), QStringList{QStringLiteral("Error")});

    // The first form is as it was after its own commands, and as the database answered them.
    EXPECT_EQ(json(formSeen(report, QStringLiteral("kept"))),
              json(formSeen(report, QStringLiteral("after CHECK AXIOM"))));
    EXPECT_EQ(json(formSeen(report, QStringLiteral("kept"))), json(keptForms.back()));
    // The failing form lost its tree as the command began, and kept its tables.
    const QJsonObject before = formSeen(report, QStringLiteral("before"));
    const QJsonObject after = formSeen(report, QStringLiteral("after"));
    EXPECT_FALSE(before[QStringLiteral("tree")].toArray().isEmpty());
    EXPECT_TRUE(after[QStringLiteral("tree")].toArray().isEmpty());
    EXPECT_EQ(after[QStringLiteral("tables")], before[QStringLiteral("tables")]);
    EXPECT_EQ(text(after, "formula"), failing);

    // Nothing is lost from the Messages window; the failed statement was echoed last.
    const QString connected =
        text(report.step(QStringLiteral("read-messages"), QStringLiteral("at end")), "text")
            .section(u'\n', 0, 0);
    EXPECT_THAT(connected.toStdString(), StartsWith("Connected ("));
    EXPECT_EQ(messages(report, "at end"),
              (connected + QStringLiteral("\n\n") + statementsOf(keptCommands).join(u'\n') + u'\n' +
               failingCommands.front().statements.front() + QStringLiteral("\nEXEC CHECK_AX "))
                  .toStdString());
    // And the program still opens forms.
    EXPECT_EQ(
        report.step(QStringLiteral("form"), QStringLiteral("3"))[QStringLiteral("forms")].toInt(),
        3);
}

// An ODBC configuration whose odbc.ini defines another data source, not the program's.
class withoutTheDataSource : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessaly-e2e-odbc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const std::string ini = dir_ + "/odbc.ini";
        std::ofstream(dir_ + "/odbcinst.ini") << "[FreeTDS]\nDriver = libtdsodbc.so\n";
        std::ofstream(ini) << "[OTHER_SQL]\nDriver = FreeTDS\nServer = 127.0.0.1\n";
        // The program inherits them.
        setenv("ODBCSYSINI", dir_.c_str(), 1);
        setenv("ODBCINI", ini.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
};

TEST_F(withoutTheDataSource, StartUpShowsTheDriverManagersErrorAndRunsOnUnconnected) {
    const programReport report =
        run({"expect-dialog Error", "press &OK", "toolbar New", "form 1", "type p",
             "click CHECK RULES1", "read-messages at end", "menu &File/E&xit"});

    ASSERT_FALSE(report.timedOut) << report.describe();
    EXPECT_EQ(report.exitStatus, 0) << report.describe();
    ASSERT_TRUE(report.scriptDone()) << report.describe();
    // unixODBC's own answer for a data source it cannot find.
    const std::string details = dialogOf(report, QStringLiteral("Error"))[QStringLiteral("texts")]
                                    .toArray()
                                    .first()
                                    .toString()
                                    .toStdString();
    EXPECT_THAT(details, HasSubstr("SQLDriverConnect"));
    EXPECT_THAT(details, HasSubstr("IM002"));
    EXPECT_THAT(details, HasSubstr("[unixODBC][Driver Manager]Data source name not found"));
    EXPECT_EQ(report.dialogsShown(), QStringList{QStringLiteral("Error")});
    EXPECT_EQ(messages(report, "at end"), "\nEXEC CHECK_RULES1_MAIN 'p'");
}

} // namespace
} // namespace e2e
