// Verifying clients' Kerberos tokens against a real KDC in a throw-away realm.

#include "KerberosAcceptor.h"
#include "GssClient.h"
#include "RealmFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tessaly::test {
namespace {

using standin::kerberos::AcceptResult;
using standin::kerberos::AcceptStatus;
using standin::kerberos::KerberosAcceptor;

class KerberosAcceptorTest : public RealmFixture {
protected:
    // Every call builds a new acceptor on the realm's keytab, with the realm folder as its
    // replay-cache folder. Acceptors made this way therefore share one replay cache, which the
    // replay test depends on.
    KerberosAcceptor acceptor() { return KerberosAcceptor(realm().keytab(), realm().dir()); }
    // Each call makes a new GSSAPI context, so each token carries its own authenticator and is
    // never a replay of an earlier one.
    Token tokenForStandin() { return freshToken(realm().servicePrincipal()); }
};

::testing::AssertionResult refusedAs(AcceptStatus expected, const AcceptResult& result) {
    // A refusal counts only with the expected status, an empty client principal and a non-empty
    // reason. A refusal that still reports a principal, or gives no reason, fails.
    if (result.status == expected && result.clientPrincipal.empty() && !result.reason.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << toString(expected) << ", got " << toString(result.status) << " ("
           << result.reason << ") principal '" << result.clientPrincipal << "'";
}

TEST_F(KerberosAcceptorTest, ValidTokenLogsInUnderThePrincipalAndCompletesMutualAuthentication) {
    GssClient client(realm().servicePrincipal());
    const Token token = client.initialToken();

    const AcceptResult result = acceptor().accept(token);

    ASSERT_TRUE(result.accepted()) << result.reason;
    EXPECT_EQ(result.clientPrincipal, realm().userPrincipal());
    ASSERT_FALSE(result.answerToken.empty()) << "the client asked for mutual authentication";
    // The server's answer goes back into the same client context that made the token; only that
    // context can verify it.
    EXPECT_TRUE(client.acceptAnswer(result.answerToken));
}

TEST_F(KerberosAcceptorTest, ReplayedTokenIsRefusedByAnyAcceptorSharingTheReplayCache) {
    const Token token = tokenForStandin();
    // The first acceptance records the token in the shared replay cache.
    ASSERT_TRUE(acceptor().accept(token).accepted());

    EXPECT_TRUE(refusedAs(AcceptStatus::Replayed, acceptor().accept(token)));
    // A separately constructed acceptor over the same folder, like a second server process. It
    // must see the record the first one made.
    const KerberosAcceptor otherServerProcess(realm().keytab(), realm().dir());
    EXPECT_TRUE(refusedAs(AcceptStatus::Replayed, otherServerProcess.accept(token)));

    // The same user logging in again with a new token is no replay.
    EXPECT_TRUE(acceptor().accept(tokenForStandin()).accepted());
}

TEST_F(KerberosAcceptorTest, DamagedTokensAreRefusedAndDoNotSpoilTheGenuineOne) {
    const Token genuine = tokenForStandin();
    Token flippedInCiphertext = genuine;
    // Flips the lowest bit of the byte twenty bytes before the end, which the case list treats as
    // inside the encrypted authenticator.
    flippedInCiphertext[flippedInCiphertext.size() - 20] ^= 0x01;
    Token flippedInHeader = genuine;
    // Changes one bit of the token's first byte, so the framing is damaged instead of the
    // ciphertext.
    flippedInHeader[0] ^= 0x40;

    const struct {
        const char* name;
        Token token;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x60}},
        {"text", Token{'h', 'e', 'l', 'l', 'o'}},
        {"zeros", Token(64, 0)},
        {"long garbage", Token(65536, 0xA5)},
        {"truncated", Token(genuine.begin(), genuine.begin() + genuine.size() / 2)},
        {"one bit changed in the authenticator", flippedInCiphertext},
        {"one bit changed in the header", flippedInHeader},
    };
    // Every malformed token must come back Invalid, not ServerError or Expired.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refusedAs(AcceptStatus::Invalid, acceptor().accept(c.token)));
    }

    // The genuine token has not been presented before. It must still be accepted, so none of the
    // damaged copies was recorded in the replay cache in its place.
    const AcceptResult result = acceptor().accept(genuine);
    EXPECT_TRUE(result.accepted()) << result.reason;
}

TEST_F(KerberosAcceptorTest, TicketForAnotherServiceIsRefused) {
    const std::string otherService = "MSSQLSvc/other.tessaly.test";
    ASSERT_NO_THROW(realm().addPrincipal(otherService));
    // A ticket for a principal the keytab holds no key for maps to WrongService.
    EXPECT_TRUE(refusedAs(AcceptStatus::WrongService, acceptor().accept(freshToken(otherService))));

    // Our own service's ticket presented to a server whose keytab holds another key.
    const KerberosAcceptor wrongKeytab(realm().dir() / "user.keytab", realm().dir());
    EXPECT_TRUE(refusedAs(AcceptStatus::WrongService, wrongKeytab.accept(tokenForStandin())));
}

TEST_F(KerberosAcceptorTest, StaleTokenIsRefusedEvenWithoutItsReplayCache) {
    const Token token = tokenForStandin();

    // A server that tolerates one second of clock skew, seeing the token later, with a fresh
    // replay cache (as after a restart with a new data folder).
    std::ifstream original(realm().environment().at("KRB5_CONFIG"));
    // Copies the realm's krb5.conf and puts a clockskew line right after the [libdefaults] header.
    // The 13 is the length of "[libdefaults]", so the header is replaced by itself plus the new
    // line.
    std::stringstream config;
    config << original.rdbuf();
    std::string strict = config.str();
    strict.replace(strict.find("[libdefaults]"), 13, "[libdefaults]\n    clockskew = 1");
    const auto strictPath = realm().dir() / "strict-krb5.conf";
    std::ofstream(strictPath) << strict;
    // The acceptor below is made after this point, so it reads the strict configuration.
    setenv("KRB5_CONFIG", strictPath.c_str(), 1);
    // An empty replay-cache folder, so replay detection cannot be what refuses the token.
    std::filesystem::create_directory(realm().dir() / "fresh-rcache");
    // 2.2 s is more than a second past the allowed 1 s skew, so the authenticator's timestamp is
    // already out of range.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));

    const KerberosAcceptor restarted(realm().keytab(), realm().dir() / "fresh-rcache");
    EXPECT_TRUE(refusedAs(AcceptStatus::Expired, restarted.accept(token)));
}

TEST_F(KerberosAcceptorTest, MissingKeytabIsTheServersErrorNotTheClients) {
    const auto missing = realm().dir() / "no-such.keytab";
    // The reason must name the missing path, so the failure can be traced to the server's
    // configuration.
    const AcceptResult result = KerberosAcceptor(missing, realm().dir()).accept(tokenForStandin());
    EXPECT_TRUE(refusedAs(AcceptStatus::ServerError, result));
    EXPECT_NE(result.reason.find(missing.string()), std::string::npos) << result.reason;
}

TEST_F(KerberosAcceptorTest, ConcurrentLoginsAreEachAcceptedOnceFromOneAcceptor) {
    std::vector<Token> tokens;
    for (int i = 0; i < 24; ++i)
        tokens.push_back(tokenForStandin());
    // One acceptor shared by all four threads, so its replay cache is hit concurrently.
    const KerberosAcceptor shared = acceptor();

    // Threads take indices from an atomic counter. Each index goes to exactly one thread, and each
    // result is written to its own slot, so no two threads write the same element.
    auto acceptAllConcurrently = [&] {
        std::vector<AcceptResult> results(tokens.size());
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                // next++ hands out the old value atomically, and a thread stops once the value
                // reaches 24.
                for (std::size_t i; (i = next++) < tokens.size();)
                    results[i] = shared.accept(tokens[i]);
            });
        for (auto& thread : threads)
            thread.join();
        return results;
    };

    for (const AcceptResult& result : acceptAllConcurrently()) {
        ASSERT_TRUE(result.accepted()) << result.reason;
        EXPECT_EQ(result.clientPrincipal, realm().userPrincipal());
    }
    // The same 24 tokens again: each one must now be a replay, so the first round recorded each of
    // them.
    for (const AcceptResult& result : acceptAllConcurrently())
        EXPECT_TRUE(refusedAs(AcceptStatus::Replayed, result));
}

} // namespace
} // namespace tessaly::test
