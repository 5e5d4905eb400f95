// Integrated (Kerberos) logins through the driver: the ticket verified with the server's keytab.

#include <gtest/gtest.h>

#include "OdbcClient.h"
#include "RealmFixture.h"
#include "StandinFixture.h"

using namespace standin::tds::test;
using tessaly::test::RealmFixture;
using tessaly::test::StandinServer;

namespace {

// Trusted_Connection=Yes makes the driver log in with the user's Kerberos ticket instead of a user
// name and password.
const char* trusted = "DSN=TESS_SQL;Trusted_Connection=Yes";

class IntegratedLogin : public RealmFixture {
protected:
    // The SPN written into the DSN picks the service the client asks a ticket for.
    std::string dsnLines() { return "ServerSPN = " + realm().servicePrincipal() + "\n"; }
};

TEST_F(IntegratedLogin, ValidTicketLogsInUnderItsPrincipal) {
    StandinServer server("CREATE TABLE t (a INT)", false, {"--keytab", realm().keytab()});
    server.writeOdbcIni(dsnLines());
    OdbcClient client(trusted);
    EXPECT_EQ(client.query("SELECT count(*) FROM t").at(0).at(0), "0");
    // The log must name the user's principal right after a quote, which shows the login ran under
    // it.
    EXPECT_NE(server.serverLog().find("'" + realm().userPrincipal()), std::string::npos)
        << server.serverLog();
}

TEST_F(IntegratedLogin, WithoutAKeytabTheLoginIsRefused) {
    StandinServer server("CREATE TABLE t (a INT)", false);
    server.writeOdbcIni(dsnLines());
    try {
        OdbcClient client(trusted);
        ADD_FAILURE() << "logged in without a keytab";
    } catch (const OdbcFailure& e) {
        bool refused = false;
        // Any record carrying native error 18456 counts as the refusal.
        for (const auto& d : e.diagnostics)
            refused = refused || d.native == 18456;
        EXPECT_TRUE(refused) << e.what();
    }
    EXPECT_NE(server.serverLog().find("need a keytab"), std::string::npos) << server.serverLog();
}

TEST_F(IntegratedLogin, TicketForAnotherServiceIsRefused) {
    // The other principal exists in the realm, so the client can get a ticket at all. The refusal
    // then has to come from the server, as the log check shows.
    realm().addPrincipal("MSSQLSvc/elsewhere.test:1433");
    StandinServer server("CREATE TABLE t (a INT)", false, {"--keytab", realm().keytab()});
    server.writeOdbcIni("ServerSPN = MSSQLSvc/elsewhere.test:1433\n");
    EXPECT_THROW(OdbcClient client(trusted), OdbcFailure);
    EXPECT_NE(server.serverLog().find("integrated login refused"), std::string::npos)
        << server.serverLog();
}

} // namespace
