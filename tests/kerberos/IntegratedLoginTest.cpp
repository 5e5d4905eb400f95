// Integrated logins end to end: the FreeTDS driver's own Kerberos login through unixODBC to the
// stand-in, against a throw-away realm.

#include "../standin/OdbcClient.h"
#include "RealmFixture.h"
#include "StandinFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tessaly::test {
namespace {

using standin::tds::test::Diagnostic;
using standin::tds::test::OdbcClient;
using standin::tds::test::OdbcFailure;
using ::testing::HasSubstr;

const char* const integratedLogin = "DSN=TESS_SQL;Trusted_Connection=Yes";

class IntegratedLoginTest : public RealmFixture {
protected:
    std::string serverSpnLine() { return "ServerSPN = " + realm().servicePrincipal() + "\n"; }
};

TEST_F(IntegratedLoginTest, TicketHolderLogsInUnderThePrincipalAndCanWork) {
    StandinServer server({}, false, {"--keytab", realm().keytab()});
    server.writeOdbcIni(serverSpnLine());

    OdbcClient client(integratedLogin);
    const auto rows = client.query("SELECT 40 + 2");

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "42");
    EXPECT_THAT(server.serverLog(), HasSubstr("'" + realm().userPrincipal() + "' logged in"));
}

std::vector<Diagnostic> loginDiagnostics() {
    try {
        OdbcClient client(integratedLogin);
    } catch (const OdbcFailure& failure) {
        return failure.diagnostics;
    }
    return {};
}

bool hasDiagnostic(const std::vector<Diagnostic>& diagnostics, const std::string& state,
                   long native) {
    for (const auto& d : diagnostics)
        if (d.state == state && (native == 0 || d.native == native))
            return true;
    return false;
}

TEST_F(IntegratedLoginTest, LoginsWithoutAValidTicketForTheServerAreRefused) {
    enum class Keytab { None, Standin, OtherPrincipal };
    const struct {
        const char* name;
        Keytab serverKeytab;
        bool dsnNamesTheService;
        bool userHasTicket;
        const char* state; // as the client sees it
        long native;       // 0: the driver gave up before sending a login
    } cases[] = {
        // The driver asks for MSSQLSvc/127.0.0.1:<port>, which the realm does not know.
        {"DSN without ServerSPN", Keytab::Standin, false, true, "08001", 0},
        {"server without a keytab", Keytab::None, true, true, "42000", 18456},
        {"server keytab for another principal", Keytab::OtherPrincipal, true, true, "42000", 18456},
        {"user without a ticket", Keytab::Standin, true, false, "08001", 0},
    };
    const std::string ticketCache = realm().environment().at("KRB5CCNAME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options;
        if (c.serverKeytab == Keytab::Standin)
            options = {"--keytab", realm().keytab()};
        if (c.serverKeytab == Keytab::OtherPrincipal)
            options = {"--keytab", (realm().dir() / "user.keytab").string()};
        StandinServer server({}, false, options);
        server.writeOdbcIni(c.dsnNamesTheService ? serverSpnLine() : std::string());
        const std::string emptyCache = "FILE:" + (realm().dir() / "no-tickets").string();
        setenv("KRB5CCNAME", c.userHasTicket ? ticketCache.c_str() : emptyCache.c_str(), 1);

        const auto diagnostics = loginDiagnostics();

        ASSERT_FALSE(diagnostics.empty()) << "the login succeeded";
        EXPECT_TRUE(hasDiagnostic(diagnostics, c.state, c.native))
            << diagnostics.front().state << " " << diagnostics.front().native << " "
            << diagnostics.front().message;
        EXPECT_THAT(server.serverLog(), ::testing::Not(HasSubstr("logged in")));
    }
}

} // namespace
} // namespace tessaly::test
