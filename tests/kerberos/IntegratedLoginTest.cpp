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
    // The --keytab option gives the server the realm's service key, so it can decrypt the user's
    // ticket for that principal.
    StandinServer server({}, false, {"--keytab", realm().keytab()});
    server.writeOdbcIni(serverSpnLine());

    OdbcClient client(integratedLogin);
    const auto rows = client.query("SELECT 40 + 2");

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "42");
    // The log line names the Kerberos principal, not a UID, which shows the session runs under the
    // ticket holder's identity.
    EXPECT_THAT(server.serverLog(), HasSubstr("'" + realm().userPrincipal() + "' logged in"));
}

// Opens a connection and drops it at once, giving back the diagnostics of the refused login. An
// empty result means the connection was made, and the caller treats that as the failure.
std::vector<Diagnostic> loginDiagnostics() {
    try {
        OdbcClient client(integratedLogin);
    } catch (const OdbcFailure& failure) {
        return failure.diagnostics;
    }
    return {};
}

// A native code of 0 matches any record with the wanted state, because in the cases where the
// driver gave up before sending a login there is no server error number to match.
bool hasDiagnostic(const std::vector<Diagnostic>& diagnostics, const std::string& state,
                   long native) {
    for (const auto& d : diagnostics)
        if (d.state == state && (native == 0 || d.native == native))
            return true;
    return false;
}

TEST_F(IntegratedLoginTest, LoginsWithoutAValidTicketForTheServerAreRefused) {
    // None starts the server without --keytab, Standin gives it the service key, and
    // OtherPrincipal gives it user.keytab, which holds another principal's key.
    enum class Keytab { None, Standin, OtherPrincipal };
    enum class DsnService { Unnamed, Standin, Elsewhere };
    const char* const elsewhere = "MSSQLSvc/elsewhere.test:1433";
    // Registered so the driver can really obtain a ticket for it, while the server's keytab holds
    // no key for it.
    realm().addPrincipal(elsewhere);
    const struct {
        const char* name;
        Keytab serverKeytab;
        DsnService dsnService;
        bool userHasTicket;
        const char* state;     // as the client sees it
        long native;           // 0: the driver gave up before sending a login
        const char* serverLog; // what the server says of the refusal; null: it saw no login
    } cases[] = {
        // The driver asks for MSSQLSvc/127.0.0.1:<port>, which the realm does not know.
        {"DSN without ServerSPN", Keytab::Standin, DsnService::Unnamed, true, "08001", 0, nullptr},
        {"server without a keytab", Keytab::None, DsnService::Standin, true, "42000", 18456,
         "need a keytab"},
        {"server keytab for another principal", Keytab::OtherPrincipal, DsnService::Standin, true,
         "42000", 18456, "integrated login refused"},
        {"ticket for another service", Keytab::Standin, DsnService::Elsewhere, true, "42000", 18456,
         "integrated login refused"},
        {"user without a ticket", Keytab::Standin, DsnService::Standin, false, "08001", 0, nullptr},
    };
    // Saved before the loop because each case overwrites KRB5CCNAME, and the cases that hold a
    // ticket must get the real cache back.
    const std::string ticketCache = realm().environment().at("KRB5CCNAME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options;
        if (c.serverKeytab == Keytab::Standin)
            options = {"--keytab", realm().keytab()};
        if (c.serverKeytab == Keytab::OtherPrincipal)
            options = {"--keytab", (realm().dir() / "user.keytab").string()};
        StandinServer server({}, false, options);
        if (c.dsnService == DsnService::Standin)
            server.writeOdbcIni(serverSpnLine());
        else if (c.dsnService == DsnService::Elsewhere)
            server.writeOdbcIni("ServerSPN = " + std::string(elsewhere) + "\n");
        else
            server.writeOdbcIni(std::string());
        // A file cache that holds no tickets, so the driver finds no credentials and gives up
        // before any login packet (state 08001, native 0).
        const std::string emptyCache = "FILE:" + (realm().dir() / "no-tickets").string();
        // The last argument, 1, replaces the variable on every pass, so no case inherits the
        // previous case's cache.
        setenv("KRB5CCNAME", c.userHasTicket ? ticketCache.c_str() : emptyCache.c_str(), 1);

        const auto diagnostics = loginDiagnostics();

        ASSERT_FALSE(diagnostics.empty()) << "the login succeeded";
        EXPECT_TRUE(hasDiagnostic(diagnostics, c.state, c.native))
            << diagnostics.front().state << " " << diagnostics.front().native << " "
            << diagnostics.front().message;
        // No case may reach a session, whichever side refused.
        EXPECT_THAT(server.serverLog(), ::testing::Not(HasSubstr("logged in")));
        // When the server refused, its log carries the reason. When the driver gave up first, the
        // server must not mention an integrated login at all.
        if (c.serverLog)
            EXPECT_THAT(server.serverLog(), HasSubstr(c.serverLog));
        else
            EXPECT_THAT(server.serverLog(), ::testing::Not(HasSubstr("integrated login")));
    }
}

} // namespace
} // namespace tessaly::test
