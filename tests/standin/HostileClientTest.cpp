// The server against clients that send what no driver would, over the socket: U+0000 in SQL text
// (the driver itself cuts SQL text at U+0000, so a raw client sends it), and a seeded fuzz built
// from the messages a real client sent. The server must answer or drop each, stay alive and idle,
// and go on serving a real client.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "CaptureProxy.h"
#include "OdbcClient.h"
#include "Packet.h"
#include "RawClient.h"
#include "StandinFixture.h"
#include "Text.h"
#include "TokenWriter.h"

using namespace standin::tds;
using namespace standin::tds::test;
using tessaly::test::StandinServer;

namespace {

const std::string nul(1, '\0');
constexpr std::chrono::seconds answerWithin{20}; // an answer takes milliseconds
const char* const setupSql = "CREATE TABLE t (a INT, b NVARCHAR(20))\nGO\n"
                             "INSERT INTO t VALUES (1, 'one'), (2, 'two')\nGO\n"
                             "CREATE PROCEDURE P @s NVARCHAR(20) AS SELECT @s AS S";
const char* const capturedBatch = "SELECT a, b FROM t WHERE b <> N'x' ORDER BY a";

std::string describe(const Unframed& reply) {
    std::string out;
    try {
        for (const auto& t : decodeTokens(reply.payload))
            out += "token " + std::to_string(t.type) + " " + std::to_string(t.number) + " " +
                   t.text + "\n";
    } catch (const std::exception& e) {
        out += std::string("undecodable: ") + e.what();
    }
    return out;
}

std::optional<Token> firstToken(const Unframed& reply, std::uint8_t type) {
    for (const auto& t : decodeTokens(reply.payload))
        if (t.type == type)
            return t;
    return std::nullopt;
}

// A real client's session, captured on its way to the server: its pre-login and login, and its
// requests (batches and procedure calls).
struct Captured {
    Bytes prelogin, login;
    std::vector<Bytes> requests;
    Bytes batch; // the request for capturedBatch
};

class HostileClient : public ::testing::Test {
public:
    int port() const { return server_.port(); }

    // A raw connection logged in with the captured pre-login and login.
    std::unique_ptr<RawClient> loggedIn() {
        auto client = std::make_unique<RawClient>(server_.port());
        Unframed reply;
        EXPECT_TRUE(client->send(captured_.prelogin));
        EXPECT_EQ(client->read(answerWithin, &reply), RawClient::Reply::Message);
        EXPECT_TRUE(client->send(captured_.login));
        EXPECT_EQ(client->read(answerWithin, &reply), RawClient::Reply::Message);
        EXPECT_TRUE(firstToken(reply, token::loginAck)) << describe(reply);
        return client;
    }

protected:
    HostileClient() : server_(setupSql, false) {}

    void SetUp() override { capture(); }

    void capture() {
        CaptureProxy proxy(server_.port());
        {
            // the DSN with its port replaced: the driver takes the connection string's
            OdbcClient client(server_.connectionString() + ";Port=" + std::to_string(proxy.port()));
            ASSERT_EQ(client.query(capturedBatch).size(), 2u);
            SQLHSTMT stmt = client.newStatement();
            SQLINTEGER key = 2;
            SQLLEN zero = 0;
            SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &key, 0,
                             &zero);
            OdbcClient::execute(stmt, "SELECT b FROM t WHERE a = ?");
            EXPECT_EQ(OdbcClient::fetchAll(stmt), (Rows{{"two"}}));
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            EXPECT_EQ(client.query("EXEC P N'x'"), (Rows{{"x"}}));
            stmt = client.newStatement();
            OdbcClient::check(SQLTablesW(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
                              SQL_HANDLE_STMT, stmt, "SQLTables");
            OdbcClient::fetchAll(stmt);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        for (auto& message : proxy.clientMessages()) {
            Unframed u = unframe(message);
            if (u.type == packet::prelogin)
                captured_.prelogin = message;
            else if (u.type == packet::login7)
                captured_.login = message;
            else if (u.type == packet::sqlBatch || u.type == packet::rpc)
                captured_.requests.push_back(message);
            if (u.type == packet::sqlBatch && u.payload == sqlBatch(capturedBatch))
                captured_.batch = message;
        }
        ASSERT_FALSE(captured_.prelogin.empty());
        ASSERT_FALSE(captured_.login.empty());
        ASSERT_FALSE(captured_.batch.empty()) << "the driver's batch as the test builds it";
        ASSERT_GE(captured_.requests.size(), 4u);
    }

    StandinServer server_;
    Captured captured_;
};

TEST_F(HostileClient, NulInSqlTextIsAnsweredOverTheWire) {
    auto client = loggedIn();
    struct Case {
        const char* what;
        Bytes request; // an RPC payload, or nothing for `batch`
        std::string batch;
        std::optional<std::string> value; // the one value answered; nothing: error 102
    } cases[] = {
        {"batch, after a statement", {}, "SELECT 1 AS X" + nul, std::nullopt},
        {"batch, after EXEC", {}, "EXEC P 'p'" + nul, std::nullopt},
        {"batch, inside a literal", {}, "SELECT N'a" + nul + "b' AS S", "a" + nul + "b"},
        {"sp_executesql, after a statement",
         rpcCall(10, {nvarcharParam("SELECT 1 AS X" + nul)}),
         {},
         std::nullopt},
        {"sp_executesql, inside a literal",
         rpcCall(10, {nvarcharParam("SELECT N'" + nul + "b' AS S")}),
         {},
         nul + "b"},
    };
    for (const auto& c : cases) {
        bool rpc = !c.request.empty();
        ASSERT_TRUE(client->send(rpc ? frame(packet::rpc, c.request)
                                     : frame(packet::sqlBatch, sqlBatch(c.batch))));
        Unframed reply;
        ASSERT_EQ(client->read(answerWithin, &reply), RawClient::Reply::Message)
            << c.what << ": no answer";
        auto error = firstToken(reply, token::error);
        auto row = firstToken(reply, token::row);
        if (!c.value) {
            ASSERT_TRUE(error) << c.what << "\n" << describe(reply);
            EXPECT_EQ(error->number, 102) << c.what;
            EXPECT_EQ(error->text, "Incorrect syntax near '" + nul + "'.") << c.what;
            EXPECT_FALSE(row) << c.what << ": nothing runs";
            continue;
        }
        EXPECT_FALSE(error) << c.what << "\n" << describe(reply);
        ASSERT_TRUE(row && row->values.size() == 1 && row->values[0]) << c.what;
        EXPECT_EQ(*row->values[0], toUtf16le(*c.value)) << c.what;
    }
    OdbcClient real(server_.connectionString());
    EXPECT_EQ(real.query("SELECT b FROM t WHERE a = 1"), (Rows{{"one"}}));
}

// ---- the fuzz ----

Bytes randomBytes(std::mt19937& random, std::size_t n) {
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(random());
    return b;
}

// One random damage: bytes changed, the end cut off, bytes inserted, a field set to an extreme
// value, or a part repeated.
Bytes damaged(Bytes b, std::mt19937& random) {
    if (b.empty())
        return randomBytes(random, 1 + random() % 16);
    auto at = [&] { return static_cast<std::ptrdiff_t>(random() % b.size()); };
    switch (random() % 5) {
    case 0:
        for (unsigned k = 0, n = 1 + random() % 4; k < n; ++k)
            b[static_cast<std::size_t>(at())] = static_cast<std::uint8_t>(random());
        break;
    case 1:
        b.resize(random() % b.size());
        break;
    case 2: {
        Bytes extra = randomBytes(random, 1 + random() % 16);
        b.insert(b.begin() + at(), extra.begin(), extra.end());
        break;
    }
    case 3: {
        static const std::uint8_t extremes[] = {0x00, 0xFF, 0x7F, 0x80};
        std::uint8_t value = extremes[random() % std::size(extremes)];
        std::size_t width = random() % 2 ? 2 : 4;
        for (std::size_t k = static_cast<std::size_t>(at()), end = k + width;
             k < end && k < b.size(); ++k)
            b[k] = value;
        break;
    }
    default: {
        std::ptrdiff_t from = at(), to = from + at() % 64;
        b.insert(b.end(), b.begin() + from, b.begin() + std::min<std::ptrdiff_t>(to, b.size()));
        break;
    }
    }
    return b;
}

// The process's state letter and CPU time in clock ticks, from /proc; nothing when it is gone.
struct ProcessStat {
    char state = '?';
    long long cpuTicks = 0;
};
std::optional<ProcessStat> processStat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    auto nameEnd = line.rfind(')'); // the name may hold spaces and parentheses
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(nameEnd + 1));
    ProcessStat stat;
    fields >> stat.state;
    std::string skipped;
    for (int k = 0; k < 10; ++k) // ppid .. cmajflt
        fields >> skipped;
    long long user = 0, system = 0;
    fields >> user >> system;
    stat.cpuTicks = user + system;
    return stat;
}

// True once the process uses under a tenth of a CPU for a whole second; false when it still
// does not after `within`.
bool settlesIdle(pid_t pid, std::chrono::seconds within, std::string& report) {
    const long long idleTicks = sysconf(_SC_CLK_TCK) / 10;
    auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        auto before = processStat(pid);
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the span measured
        auto after = processStat(pid);
        if (!before || !after) {
            report = "the server is gone";
            return false;
        }
        long long used = after->cpuTicks - before->cpuTicks;
        report = std::to_string(used) + " clock ticks of CPU in the last second";
        if (used <= idleTicks)
            return true;
    }
    return false;
}

// Each part of the fuzz sends its messages and checks each answer: a message, or a closed
// connection, never silence where an answer is due.
class Fuzz {
public:
    explicit Fuzz(HostileClient& test) : test_(test) {}

    // Bytes on a fresh connection, then the end of sending: answered or not, the server must
    // close the connection.
    void sendAndHangUp(const Bytes& bytes, const std::string& what) {
        RawClient client(test_.port());
        client.send(bytes);
        client.endSending();
        for (;;) {
            auto reply = client.read(answerWithin);
            if (reply == RawClient::Reply::Closed)
                return;
            if (reply == RawClient::Reply::Silent) {
                ADD_FAILURE() << what << ": the connection stays open";
                return;
            }
        }
    }

    // A whole request on a logged-in connection: it must be answered or the connection dropped.
    // False when neither came (the test has failed then).
    bool request(const Bytes& wire, const std::string& what, Unframed* answer = nullptr) {
        if (!session_)
            session_ = test_.loggedIn();
        session_->send(wire);
        switch (session_->read(answerWithin, answer)) {
        case RawClient::Reply::Message:
            return true;
        case RawClient::Reply::Closed:
            session_.reset();
            return true;
        case RawClient::Reply::Silent:
            break;
        }
        ADD_FAILURE() << what << ": no answer";
        session_.reset();
        return false;
    }

    void endSession() { session_.reset(); }

private:
    HostileClient& test_;
    std::unique_ptr<RawClient> session_;
};

TEST_F(HostileClient, SeededFuzzLeavesTheServerAliveIdleAndServing) {
    const unsigned seed = 20260412;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Fuzz fuzz(*this);
    OdbcClient bystander(server_.connectionString()); // a real client, connected all along

    // Random bytes, half of them behind a packet header that fits them.
    static const std::uint8_t types[] = {packet::prelogin,
                                         packet::login7,
                                         packet::sqlBatch,
                                         packet::rpc,
                                         packet::attention,
                                         0x0E,
                                         0xFF};
    for (int k = 0; k < 40; ++k) {
        Bytes noise = randomBytes(random, 1 + random() % 300);
        if (k % 2 && noise.size() >= packet::headerSize) {
            noise[0] = types[random() % std::size(types)];
            noise[1] = packet::statusEndOfMessage;
            noise[2] = static_cast<std::uint8_t>(noise.size() >> 8);
            noise[3] = static_cast<std::uint8_t>(noise.size());
        }
        fuzz.sendAndHangUp(noise, "random bytes " + std::to_string(k));
    }

    // The real client's pre-login and login, damaged, and cut at every byte.
    for (int k = 0; k < 60; ++k) {
        Bytes wire = k % 3 == 0 ? damaged(captured_.prelogin, random) : captured_.prelogin;
        if (k % 3)
            wire.insert(wire.end(), captured_.login.begin(), captured_.login.end());
        if (k % 3 == 1)
            wire = damaged(wire, random);
        fuzz.sendAndHangUp(wire, "damaged login " + std::to_string(k));
    }
    for (std::size_t cut = 1; cut < captured_.prelogin.size(); ++cut) {
        RawClient client(port());
        client.send(Bytes(captured_.prelogin.begin(), captured_.prelogin.begin() + cut));
        client.send(Bytes(captured_.prelogin.begin() + cut, captured_.prelogin.end()));
        EXPECT_EQ(client.read(answerWithin), RawClient::Reply::Message)
            << "pre-login cut at " << cut;
    }

    // The real client's requests, damaged inside a sound frame: each is answered or dropped.
    for (int k = 0; k < 150; ++k) {
        Unframed original = unframe(captured_.requests[random() % captured_.requests.size()]);
        if (!fuzz.request(frame(original.type, damaged(original.payload, random)),
                          "damaged request " + std::to_string(k)))
            break;
    }
    // ... and damaged frame and all: the server may wait for the rest, until the client leaves.
    fuzz.endSession();
    for (int k = 0; k < 40; ++k) {
        auto client = loggedIn();
        client->send(damaged(captured_.requests[random() % captured_.requests.size()], random));
        client->endSending();
        RawClient::Reply reply;
        while ((reply = client->read(answerWithin)) == RawClient::Reply::Message) {
        }
        EXPECT_EQ(reply, RawClient::Reply::Closed) << "damaged framing " << k;
    }

    // The real client's batch cut at every byte: the same answer as whole.
    {
        auto client = loggedIn();
        Unframed whole;
        ASSERT_TRUE(client->send(captured_.batch));
        ASSERT_EQ(client->read(answerWithin, &whole), RawClient::Reply::Message);
        ASSERT_TRUE(firstToken(whole, token::row)) << describe(whole);
        for (std::size_t cut = 1; cut < captured_.batch.size(); ++cut) {
            client->send(Bytes(captured_.batch.begin(), captured_.batch.begin() + cut));
            client->send(Bytes(captured_.batch.begin() + cut, captured_.batch.end()));
            Unframed reply;
            ASSERT_EQ(client->read(answerWithin, &reply), RawClient::Reply::Message) << cut;
            EXPECT_EQ(reply.payload, whole.payload) << "batch cut at " << cut;
        }
    }

    // U+0000 at every place of the real client's SQL text, as a batch and through sp_executesql.
    const std::string sql = capturedBatch;
    for (std::size_t at = 0; at <= sql.size(); ++at) {
        std::string text = sql.substr(0, at) + nul + sql.substr(at);
        Unframed reply;
        if (!fuzz.request(frame(packet::sqlBatch, sqlBatch(text)),
                          "U+0000 at " + std::to_string(at), &reply))
            break;
        EXPECT_TRUE(firstToken(reply, token::error) || firstToken(reply, token::row))
            << "U+0000 at " << at << "\n"
            << describe(reply);
        if (!fuzz.request(frame(packet::rpc, rpcCall(10, {nvarcharParam(text)})),
                          "sp_executesql with U+0000 at " + std::to_string(at)))
            break;
    }
    fuzz.endSession();

    auto stat = processStat(server_.pid());
    ASSERT_TRUE(stat && stat->state != 'Z') << "the server is alive";
    std::string report;
    EXPECT_TRUE(settlesIdle(server_.pid(), std::chrono::seconds(20), report))
        << "the server keeps a CPU busy: " << report;
    EXPECT_EQ(bystander.query("SELECT a, b FROM t ORDER BY a"), (Rows{{"1", "one"}, {"2", "two"}}))
        << "the client connected all along";
    OdbcClient newcomer(server_.connectionString());
    EXPECT_EQ(newcomer.query("EXEC P N'after'"), (Rows{{"after"}})) << "a client connecting now";
}

} // namespace
