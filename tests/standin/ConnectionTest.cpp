// One connection on a socket pair, driven byte by byte as a client would, against a scripted
// SQL side: the login conversation, refusals, requests, cancels and broken clients.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "Connection.h"
#include "Log.h"
#include "Packet.h"
#include "Prelogin.h"
#include "SocketChannel.h"
#include "Text.h"
#include "TokenWriter.h"
#include "WireTestSupport.h"

using namespace standin;
using namespace standin::tds;
using namespace standin::tds::test;

namespace {

// Set when an exception from the sink passes through the "rows" loop; the vanishing-client test
// expects a refused row instead.
std::atomic<bool> thrownThroughTheEngine{false};

// Raised once the scripted "wait" statement runs, so that a test can act while it does.
class Latch {
public:
    // waitStarted is a global shared by every test, so a test resets it before sending "wait" and
    // does not see a raise left from earlier.
    void reset() {
        std::lock_guard lock(mutex_);
        raised_ = false;
    }
    void raise() {
        std::lock_guard lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    // False when the latch is not raised within the given time, which lets the test fail instead
    // of hanging.
    bool waitRaised(std::chrono::seconds within) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, within, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};
Latch waitStarted;

// Answers "rows N" with N rows, "error" with an error, "throw" by throwing; procedures answer
// with their parameter count.
class ScriptedSession : public Session {
public:
    const std::string& database() const override { return database_; }
    void runBatch(const std::string& sql, ResultSink& sink) override {
        if (sql.rfind("rows ", 0) == 0) {
            // "rows 3000" yields n = 3000.
            long n = std::stol(sql.substr(5));
            sink.columns({{"n", SqlType::Int}, {"text", SqlType::NVarChar, 40}});
            long k = 0;
            try {
                // A row refused by the sink (false) stops the loop early, and statementDone then
                // reports k, the rows actually sent, not n.
                for (; k < n; ++k)
                    if (!sink.row({std::int64_t{k}, std::string("row ") + std::to_string(k)}))
                        break;
            } catch (...) {
                thrownThroughTheEngine = true;
                throw;
            }
            sink.statementDone(k, false, false);
        } else if (sql == "error") {
            sink.message({208, 1, 16, "Invalid object name 'x'.", "", 1});
            sink.statementDone(std::nullopt, true, false);
        } else if (sql == "wait") { // a long statement that sends nothing until stopped
            std::unique_lock lock(mutex_);
            waitStarted.raise();
            // The statement ends by itself after 5 s without a cancel; when cancelled, the session
            // sends no done token, and the attention test expects the done with attention status
            // to be the only token.
            if (!stopped_.wait_for(lock, std::chrono::seconds(5), [this] { return cancelled_; }))
                sink.statementDone(std::nullopt, false, false);
        } else if (sql == "throw") {
            // The message text never reaches the client: the failure test expects error 50000 in
            // its place.
            throw std::runtime_error("disk on fire");
        } else {
            sink.statementDone(std::nullopt, false, false);
        }
    }
    void runProcedure(const std::string& name, const std::vector<Param>& params,
                      ResultSink& sink) override {
        sink.columns({{"name", SqlType::NVarChar, 100}, {"params", SqlType::Int}});
        sink.row({name, std::int64_t(params.size())});
        // The done for the statement comes before procedureDone, so the procedure's own done token
        // is last.
        sink.statementDone(1, false, true);
        sink.procedureDone(0, false);
    }

    void cancel() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        stopped_.notify_all();
    }

private:
    std::string database_ = "TESSALY";
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool cancelled_ = false;
};

Backend scriptedBackend() {
    Backend b;
    // Only one fixed user and password pair passes; any other combination fails the login.
    b.checkLogin = [](const auto&, const std::string& user, const std::string& password) {
        return user == "alice" && password == "s3cret";
    };
    b.defaultDatabase = [](const auto&) { return std::string("TESSALY"); };
    // Any database other than TESSALY fills *error and returns null; the unknown-database test
    // expects this 4060 before the login-failed 18456.
    b.openSession = [](const auto&, const std::string& db, const std::string&,
                       Message* error) -> std::unique_ptr<Session> {
        if (db == "TESSALY")
            return std::make_unique<ScriptedSession>();
        *error = {4060, 1, 11, "Cannot open database \"" + db + "\" requested by the login.",
                  "",   1};
        return nullptr;
    };
    // The token {1,2,3} succeeds with a two-byte answer, {1,2,5} succeeds with a 65536-byte answer
    // that no SSPI token can carry, and every other token fails with a reason.
    b.verifyIntegrated = [](std::span<const std::uint8_t> token, const auto&,
                            std::string& reason) -> std::optional<IntegratedIdentity> {
        if (token.size() == 3 && token[0] == 1 && token[1] == 2 && token[2] == 3)
            return IntegratedIdentity{"bob@REALM", {9, 9}};
        if (token.size() == 3 && token[0] == 1 && token[1] == 2 && token[2] == 5)
            return IntegratedIdentity{"bob@REALM", std::vector<std::uint8_t>(0x10000, 9)};
        reason = "bad token";
        return std::nullopt;
    };
    return b;
}

class Conversation : public ::testing::Test {
protected:
    // Each test gets its own socket pair: fds[0] plays the client, and fds[1] is served by
    // serveConnection on its own thread.
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        client_ = fds[0];
        serverFd_ = fds[1];
        config_.messageTimeout = messageTimeout_;
        // The timeout is copied into config_ before the thread starts, so a fixture constructor
        // that changes messageTimeout_ takes effect.
        done_ = std::async(std::launch::async, [this] {
            serveConnection(serverFd_, 1, config_, backend_, log_);
            ::close(serverFd_); // as the server does once the connection is over
        });
    }
    // Shutting the client side down lets a server blocked on a read see end of stream, so its
    // thread can finish within the 5 s the test waits.
    void TearDown() override {
        ::shutdown(client_, SHUT_RDWR);
        EXPECT_EQ(done_.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        ::close(client_);
    }

    void send(const Bytes& wire) {
        ASSERT_EQ(::send(client_, wire.data(), wire.size(), MSG_NOSIGNAL), ssize_t(wire.size()));
    }
    void send(std::uint8_t type, const Bytes& payload) { send(frame(type, payload)); }

    // One packet, or nothing when the server closed first.
    std::optional<Bytes> receivePacket() {
        std::uint8_t header[8];
        if (!readExactly(header, 8))
            return std::nullopt;
        // The length is big-endian in header bytes 2 and 3 and counts the 8-byte header too, so
        // anything under 8 cannot be a packet.
        std::size_t length = header[2] << 8 | header[3];
        if (length < 8) {
            ADD_FAILURE() << "packet length " << length;
            return std::nullopt;
        }
        Bytes packet(header, header + 8);
        packet.resize(length);
        if (!readExactly(packet.data() + 8, length - 8))
            return std::nullopt;
        return packet;
    }
    // The packets of one response, or nothing when the server closed first.
    std::optional<Bytes> receive(Bytes wire = {}) {
        // Packets are appended to wire, so a caller that already read part of the response can
        // pass it in and get the whole message back.
        for (;;) {
            auto packet = receivePacket();
            if (!packet)
                return std::nullopt;
            wire.insert(wire.end(), packet->begin(), packet->end());
            // Bit 0 of the status byte marks the last packet of a message.
            if ((*packet)[1] & 1)
                return wire;
        }
    }
    std::vector<Token> response() {
        auto wire = receive();
        if (!wire) {
            ADD_FAILURE() << "connection closed instead of answering";
            return {};
        }
        return decodeTokens(unframe(*wire).payload);
    }
    bool closedByServer() {
        std::uint8_t b;
        pollfd p{client_, POLLIN, 0};
        // Nothing readable within 3 s counts as still open.
        if (::poll(&p, 1, 3000) <= 0)
            return false;
        return ::recv(client_, &b, 1, 0) <= 0; // end of stream, or reset when data was unread
    }
    bool serverThreadEnded() {
        // Gives the server thread 3 s to finish after it closed or was dropped.
        return done_.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    }

    // The pre-login answer is only checked for arrival; its content is not examined.
    std::vector<Token> logIn(const LoginFields& fields = {}) {
        send(packet::prelogin, buildPrelogin(0));
        EXPECT_TRUE(receive().has_value());
        send(packet::login7, buildLogin7(fields));
        return response();
    }
    std::vector<Token> batch(const std::string& sql) {
        send(packet::sqlBatch, sqlBatch(sql));
        return response();
    }

    // Sends the steps' bytes, each after its pause, watching the connection all the while.
    // True when the server closed it before the last byte was sent.
    struct Step {
        std::chrono::milliseconds pause;
        Bytes bytes;
    };
    // Before each step, its pause is waited out while polling, so a close during a pause is seen
    // at once. Any byte that arrives is a failure, because the server should not have had a whole
    // message.
    bool closedBeforeTheEnd(const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            auto until = std::chrono::steady_clock::now() + step.pause;
            for (;;) {
                // Rounding the time left up keeps poll from waking a fraction of a millisecond
                // early and spinning with a zero timeout.
                auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now());
                pollfd p{client_, POLLIN, 0};
                if (::poll(&p, 1, std::max<int>(0, static_cast<int>(left.count()))) > 0) {
                    std::uint8_t b;
                    if (::recv(client_, &b, 1, 0) <= 0)
                        return true;
                    ADD_FAILURE() << "the server answered a message it should not have had";
                    return false;
                }
                // The loop ends only after a poll with no time left also saw nothing, so the
                // connection is checked once more at the end of the pause.
                if (left.count() <= 0)
                    break;
            }
            // With MSG_NOSIGNAL, writing to a connection the server closed fails with an error
            // instead of raising SIGPIPE, and that failure counts as a close.
            if (::send(client_, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0)
                return true;
        }
        return false;
    }
    // The message's bytes one at a time, `every` apart.
    static std::vector<Step> drip(const Bytes& wire, std::chrono::milliseconds every) {
        // Each byte becomes its own step; at 50 ms apart, any message longer than 6 bytes outlasts
        // a 300 ms limit.
        std::vector<Step> steps;
        for (auto b : wire)
            steps.push_back({every, Bytes{b}});
        return steps;
    }

    // Short, so the deadline tests finish quickly; PatientServer raises it before SetUp copies it
    // into config_.
    std::chrono::milliseconds messageTimeout_{300};
    int client_ = -1;
    int serverFd_ = -1;
    ServerConfig config_;
    Backend backend_ = scriptedBackend();
    Log log_{0};
    std::future<void> done_;

private:
    // Reads until n bytes have arrived; false on end of stream, an error, or 5 s with nothing
    // readable.
    bool readExactly(std::uint8_t* out, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            pollfd p{client_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            ssize_t r = ::recv(client_, out + got, n - got, 0);
            if (r <= 0)
                return false;
            got += std::size_t(r);
        }
        return true;
    }
};

TEST_F(Conversation, LoginAnswersAsTheServerDoesAndSizesPacketsAsAgreed) {
    LoginFields fields;
    fields.packetSize = 8192;
    // The packet size the client asks for, which the server is expected to confirm in the
    // packet-size environment change.
    auto tokens = logIn(fields);
    EXPECT_EQ(tokenTypes(tokens),
              (std::vector<std::uint8_t>{token::envChange, token::info, token::envChange,
                                         token::envChange, token::info, token::loginAck,
                                         token::envChange, token::done}));
    EXPECT_EQ(tokens[0].text, "TESSALY");
    EXPECT_EQ(tokens[1].number, 5701);
    EXPECT_EQ(tokens[2].status, envchange::collation);
    EXPECT_EQ(tokens[6].status, envchange::packetSize);
    EXPECT_EQ(tokens[6].text, "8192");
    EXPECT_EQ(tokens.back().status, done::final);

    send(packet::sqlBatch, sqlBatch("rows 3000"));
    auto wire = receive();
    ASSERT_TRUE(wire);
    Unframed message = unframe(*wire);
    // The first packet of the response is full at the agreed 8192 bytes.
    EXPECT_EQ(message.packetLengths.front(), 8192);
    auto rows = decodeTokens(message.payload);
    // 3002 tokens are the column description, 3000 rows and the final done.
    ASSERT_EQ(rows.size(), 3002u);
    EXPECT_EQ(rows.back().status, done::count);
    EXPECT_EQ(rows.back().count, 3000u);
}

TEST_F(Conversation, WrongPasswordIsRefusedAndClosed) {
    LoginFields fields;
    fields.password = "guess";
    auto tokens = logIn(fields);
    ASSERT_EQ(tokenTypes(tokens), (std::vector<std::uint8_t>{token::error, token::done}));
    EXPECT_EQ(tokens[0].number, 18456);
    EXPECT_EQ(tokens[0].severity, 14);
    EXPECT_EQ(tokens[0].text, "Login failed for user 'alice'.");
    EXPECT_EQ(tokens[1].status, done::error);
    // A refused login is followed by the server closing the connection.
    EXPECT_TRUE(closedByServer());
}

TEST_F(Conversation, UnknownDatabaseGivesTheEnginesErrorThenLoginFailed) {
    LoginFields fields;
    fields.database = "NOPE";
    auto tokens = logIn(fields);
    ASSERT_EQ(tokenTypes(tokens),
              (std::vector<std::uint8_t>{token::error, token::error, token::done}));
    EXPECT_EQ(tokens[0].number, 4060);
    EXPECT_EQ(tokens[1].number, 18456);
    EXPECT_TRUE(closedByServer());
}

TEST_F(Conversation, IntegratedLoginSendsTheAnswerTokenBeforeTheLoginAck) {
    LoginFields fields;
    fields.integrated = true;
    fields.sspi = {1, 2, 3};
    auto tokens = logIn(fields);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens[0].type, token::sspi);
    EXPECT_EQ(tokens.back().type, token::done);
    // Three tokens, columns, one row and done, show that the integrated login opened a working
    // session.
    EXPECT_EQ(batch("rows 1").size(), 3u);
}

TEST_F(Conversation, IntegratedLoginWithABadTokenIsRefused) {
    LoginFields fields;
    fields.integrated = true;
    fields.sspi = {1, 2, 4};
    auto tokens = logIn(fields);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens[0].number, 18456);
    EXPECT_TRUE(closedByServer());
}

// An answer longer than one SSPI token can carry cannot be sent: the login is refused cleanly.
TEST_F(Conversation, IntegratedLoginWhoseAnswerDoesNotFitATokenIsRefused) {
    LoginFields fields;
    fields.integrated = true;
    fields.sspi = {1, 2, 5};
    auto tokens = logIn(fields);
    ASSERT_EQ(tokenTypes(tokens), (std::vector<std::uint8_t>{token::error, token::done}));
    EXPECT_EQ(tokens[0].number, 18456);
    EXPECT_EQ(tokens[1].status, done::error);
    EXPECT_TRUE(closedByServer());
}

TEST_F(Conversation, OldProtocolVersionIsRefused) {
    LoginFields fields;
    fields.tdsVersion = 0x71000001;
    auto tokens = logIn(fields);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens[0].number, 18456);
    EXPECT_TRUE(closedByServer());
}

TEST_F(Conversation, ClientRequiringEncryptionGetsTheAnswerAndIsClosed) {
    send(packet::prelogin, buildPrelogin(encryption::on));
    EXPECT_TRUE(receive().has_value());
    EXPECT_TRUE(closedByServer());
}

TEST_F(Conversation, AttentionStopsTheRowsAndTheConnectionGoesOn) {
    logIn();
    // So many rows that the stream cannot finish before the attention arrives.
    send(packet::sqlBatch, sqlBatch("rows 100000000"));
    // read a little of the stream, then cancel
    auto first = receivePacket();
    ASSERT_TRUE(first);
    send(frame(packet::attention, {}));
    // Continues from the packet already read, so the whole response decodes as one message.
    auto all = receive(*first);
    ASSERT_TRUE(all);
    auto tokens = decodeTokens(unframe(*all).payload);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().type, token::done);
    EXPECT_EQ(tokens.back().status, done::attention);
    // Fewer than a million tokens shows the rows stopped early.
    EXPECT_LT(tokens.size(), 1000000u);

    auto after = batch("rows 2");
    // Four tokens: columns, two rows and a done with count 2, so the connection still works after
    // the cancel.
    EXPECT_EQ(after.size(), 4u);
    EXPECT_EQ(after.back().count, 2u);
}

TEST_F(Conversation, AttentionStopsAStatementThatSendsNothing) {
    logIn();
    waitStarted.reset();
    send(packet::sqlBatch, sqlBatch("wait"));
    // Attention is sent only once the session is inside "wait"; sent earlier, it could arrive
    // before the statement starts.
    ASSERT_TRUE(waitStarted.waitRaised(std::chrono::seconds(30)));
    auto start = std::chrono::steady_clock::now();
    send(frame(packet::attention, {}));
    auto tokens = response();
    // Well under the session's own 5 s wait, so the cancel, not the timeout, ended the statement.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].status, done::attention);
    EXPECT_EQ(batch("rows 1").size(), 3u);
}

TEST_F(Conversation, ClientVanishingWhileRowsStreamEndsOnlyItsConnection) {
    logIn();
    send(packet::sqlBatch, sqlBatch("rows 100000000"));
    ASSERT_TRUE(receivePacket());
    ::shutdown(client_, SHUT_RDWR);
    EXPECT_TRUE(serverThreadEnded());
    EXPECT_FALSE(thrownThroughTheEngine); // the engine saw its rows refused, not an exception
}

TEST_F(Conversation, AttentionWithNothingRunningIsAcknowledged) {
    logIn();
    send(frame(packet::attention, {}));
    auto tokens = response();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].status, done::attention);
    EXPECT_EQ(batch("rows 1").size(), 3u);
}

TEST_F(Conversation, FailuresInsideTheServerBecomeErrorsAndTheConnectionGoesOn) {
    logIn();
    auto tokens = batch("throw");
    ASSERT_EQ(tokenTypes(tokens), (std::vector<std::uint8_t>{token::error, token::done}));
    // An exception from the session is reported as error 50000, and the next batches still run.
    EXPECT_EQ(tokens[0].number, 50000);
    EXPECT_EQ(tokens[1].status, done::error);
    EXPECT_EQ(batch("error")[0].number, 208);
    EXPECT_EQ(batch("rows 1").size(), 3u);
}

Bytes intParam(std::optional<std::int32_t> v) {
    // A type byte and a maximum length of 4, then a length byte: 0 for null, or 4 followed by the
    // four value bytes putU32 writes.
    Bytes b{0x26, 4};
    if (!v) {
        b.push_back(0);
        return b;
    }
    b.push_back(4);
    putU32(b, static_cast<std::uint32_t>(*v));
    return b;
}

TEST_F(Conversation, PreparedStatementsRunByHandleUntilUnprepared) {
    logIn();
    // The call with a null handle parameter and the SQL "rows 2" both returns a handle and runs
    // the SQL.
    send(packet::rpc, rpcCall(13, {intParam({}), nvarcharParam(""), nvarcharParam("rows 2")}));
    auto prepared = response();
    std::int32_t handle = 0;
    int rows = 0;
    for (const auto& t : prepared) {
        // The handle comes back in the number field of the return-value token.
        if (t.type == token::returnValue)
            handle = t.number;
        rows += t.type == token::row;
    }
    EXPECT_EQ(rows, 2);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(prepared.back().type, token::doneProc);
    EXPECT_EQ(prepared.back().status, done::final);

    // The handle alone runs the prepared SQL again and returns the same two rows.
    send(packet::rpc, rpcCall(12, {intParam(handle)}));
    int again = 0;
    for (const auto& t : response())
        again += t.type == token::row;
    EXPECT_EQ(again, 2);

    // After this call the handle is released, so using it again gives error 8179.
    send(packet::rpc, rpcCall(15, {intParam(handle)}));
    response();
    send(packet::rpc, rpcCall(12, {intParam(handle)}));
    auto gone = response();
    ASSERT_FALSE(gone.empty());
    EXPECT_EQ(gone[0].number, 8179);
}

TEST_F(Conversation, StatementWithValuesGoesToTheEngineWithNamedParameters) {
    logIn();
    send(packet::rpc,
         rpcCall(10, {nvarcharParam("SELECT @P1"), nvarcharParam("@P1 int"), intParam(5)}));
    auto tokens = response();
    ASSERT_GE(tokens.size(), 2u);
    ASSERT_EQ(tokens[1].type, token::row);
    // The row comes from runProcedure: the procedure name the session saw, then its parameter
    // count.
    EXPECT_EQ(tokens[1].values[0], toUtf16le("sp_executesql"));
    // Three parameters reach the session: @stmt, @params and @P1.
    EXPECT_EQ(tokens[1].values[1], (Bytes{3, 0, 0, 0})); // @stmt, @params, @P1
}

TEST_F(Conversation, RefusedParametersAreAnErrorNotADisconnect) {
    logIn();
    struct Case {
        const char* what;
        Bytes param; // name, status, type info, value
        std::int32_t number;
    } cases[] = {
        {"sql_variant", {0, 0, 0x62, 0x10, 0, 0, 0}, 8009},
        {"time(0) out of range", {0, 0, 0x29, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 8023},
    };
    for (const auto& c : cases) {
        // Each case's raw parameter bytes are appended after a sound SQL parameter, so only the
        // appended one is refused.
        Bytes call = rpcCall(10, {nvarcharParam("SELECT 1")});
        call.insert(call.end(), c.param.begin(), c.param.end());
        send(packet::rpc, call);
        auto tokens = response();
        ASSERT_FALSE(tokens.empty()) << c.what;
        EXPECT_EQ(tokens[0].type, token::error) << c.what;
        EXPECT_EQ(tokens[0].number, c.number) << c.what;
        // After the error the same connection still runs a batch.
        EXPECT_EQ(batch("rows 1").size(), 3u) << c.what;
    }
}

struct Broken {
    const char* what;
    Bytes wire;
};

// gtest prints a failing parameter with this, so failures show the case's description instead of
// raw bytes.
void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.what;
}

class BrokenClient : public Conversation, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenClient, IsDroppedAndTheThreadEnds) {
    // Logging in first makes the broken bytes arrive where requests are expected.
    logIn();
    send(GetParam().wire);
    EXPECT_TRUE(closedByServer()) << GetParam().what;
    EXPECT_TRUE(serverThreadEnded()) << GetParam().what;
}

Bytes oddBatch() {
    Bytes p = sqlBatch("x");
    // Dropping the last byte leaves the UTF-16 text with an odd byte count.
    p.pop_back();
    return frame(packet::sqlBatch, p);
}

INSTANTIATE_TEST_SUITE_P(
    Wire, BrokenClient,
    ::testing::Values(
        Broken{"unknown packet type", frame(0x47, {1, 2, 3})},
        Broken{"packet shorter than its header", {1, 1, 0, 4, 0, 0, 1, 0}},
        Broken{"half a header, then silence", {1, 1, 0}},
        Broken{"packet promising more than it sends", {1, 1, 0x10, 0, 0, 0, 1, 0, 'a'}},
        Broken{"second login", frame(packet::login7, buildLogin7({}))},
        Broken{"batch text of odd length", oddBatch()},
        Broken{"batch headers longer than the batch", frame(packet::sqlBatch, {0xFF, 0, 0, 0})},
        Broken{"mixed packet types in one message",
               [] {
                   // A 12-byte packet whose status does not end the message, then an RPC packet of
                   // a different type continuing it.
                   Bytes w{1, 0, 0, 12, 0, 0, 1, 0, 22, 0, 0, 0};
                   Bytes second = frame(packet::rpc, {0, 0});
                   w.insert(w.end(), second.begin(), second.end());
                   return w;
               }()},
        Broken{"endless empty packets",
               [] {
                   Bytes w;
                   // k runs from 0 up to the limit inclusive, so one empty packet more than
                   // maxPacketsPerMessage is sent.
                   for (std::size_t k = 0; k <= SocketChannel::maxPacketsPerMessage; ++k)
                       w.insert(w.end(), {1, 0, 0, 8, 0, 0, 1, 0});
                   return w;
               }()},
        Broken{"RPC with a cut parameter", frame(packet::rpc,
                                                 [] {
                                                     Bytes p =
                                                         rpcCall(10, {nvarcharParam("SELECT 1")});
                                                     // Cutting 3 bytes leaves the parameter's value
                                                     // incomplete inside an otherwise sound frame.
                                                     p.resize(p.size() - 3);
                                                     return p;
                                                 }())}),
    [](const auto& info) { return caseName(info.param.what); });

TEST_F(Conversation, EndlessMessageIsDroppedAtTheLimit) {
    logIn();
    Bytes packet(4096, 'x');
    packet[0] = packet::sqlBatch;
    packet[1] = 0; // never the end of the message
    // The length 0x1000 = 4096 matches the packet's real size, so each packet is well formed and
    // only the message's total size is wrong.
    packet[2] = 0x10;
    packet[3] = 0x00;
    bool refused = false;
    // Sends up to twice maxMessageBytes; once the server drops the connection, send fails, which
    // also counts as refused.
    for (std::size_t sent = 0; sent < 2 * SocketChannel::maxMessageBytes && !refused;
         sent += packet.size())
        refused = ::send(client_, packet.data(), packet.size(), MSG_NOSIGNAL) < 0;
    EXPECT_TRUE(refused || closedByServer());
    EXPECT_TRUE(serverThreadEnded());
}

// A client that keeps sending, but too slowly to finish, is dropped: the time limit is on
// the whole message and on the whole login, not on each read.
TEST_F(Conversation, SlowPreloginIsDroppedAtItsDeadline) {
    // 300 / 6 = 50 ms per byte, so no single read waits long, but the whole pre-login still takes
    // longer than its deadline.
    const auto every = messageTimeout_ / 6; // far within the time allowed for one read
    EXPECT_TRUE(closedBeforeTheEnd(drip(frame(packet::prelogin, buildPrelogin(0)), every)))
        << "a pre-login sent a byte at a time";
    EXPECT_TRUE(serverThreadEnded());
}

TEST_F(Conversation, SlowRequestAfterLoginIsDroppedAtItsDeadline) {
    logIn();
    EXPECT_TRUE(
        closedBeforeTheEnd(drip(frame(packet::sqlBatch, sqlBatch("rows 1")), messageTimeout_ / 6)));
    EXPECT_TRUE(serverThreadEnded());
}

TEST_F(Conversation, LoginSpreadOverMoreThanItsDeadlineIsDropped) {
    send(packet::prelogin, buildPrelogin(0));
    ASSERT_TRUE(receive().has_value());
    // Each part comes well within the time a message has, the whole login does not.
    Bytes login = frame(packet::login7, buildLogin7({}));
    Bytes firstHalf(login.begin(), login.begin() + login.size() / 2);
    Bytes secondHalf(login.begin() + login.size() / 2, login.end());
    // Two 200 ms pauses: each half comes within the 300 ms a message has, but the whole login
    // takes about 400 ms.
    const auto pause = messageTimeout_ * 2 / 3;
    // The server may notice the deadline only after the second half has been sent, hence
    // closedByServer as the other way to pass.
    EXPECT_TRUE(closedBeforeTheEnd({{pause, firstHalf}, {pause, secondHalf}}) || closedByServer());
    EXPECT_TRUE(serverThreadEnded());
}

// A server that would wait a long time for a stalled client: what it drops at once, it drops
// for the message itself.
class PatientServer : public Conversation, public ::testing::WithParamInterface<std::uint8_t> {
protected:
    // With one minute to wait, only the size limit can close the connection within the 3 s
    // closedByServer allows.
    PatientServer() { messageTimeout_ = std::chrono::minutes(1); }
};

// Before login only small messages are taken: a client cannot make the server hold megabytes
// for it, and is dropped as soon as it goes over.
TEST_P(PatientServer, OversizedLoginMessagesAreRefusedBeforeTheyAreRead) {
    // For login7, the pre-login is done first, so the oversized message arrives where the login is
    // expected.
    if (GetParam() == packet::login7) {
        send(packet::prelogin, buildPrelogin(0));
        ASSERT_TRUE(receive().has_value());
    }
    Bytes packet(4096, 'x');
    packet[0] = GetParam();
    packet[1] = 0; // never the end of the message
    packet[2] = 0x10;
    packet[3] = 0x00;
    Bytes wire;
    // Each packet carries 4088 payload bytes; packets are added until the payload total passes
    // maxLoginMessageBytes, so the message is just over the limit.
    for (std::size_t sent = 0; sent <= SocketChannel::maxLoginMessageBytes;
         sent += packet.size() - 8)
        wire.insert(wire.end(), packet.begin(), packet.end());
    ::send(client_, wire.data(), wire.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(closedByServer());
    EXPECT_TRUE(serverThreadEnded());
}

INSTANTIATE_TEST_SUITE_P(BeforeLogin, PatientServer,
                         ::testing::Values(packet::prelogin, packet::login7), [](const auto& info) {
                             return std::string(info.param == packet::prelogin ? "prelogin"
                                                                               : "login");
                         });

// No bytes at all: the 300 ms message deadline should close the connection within the 3 s
// closedByServer waits.
TEST_F(Conversation, SilentClientIsDroppedBeforeLogin) {
    EXPECT_TRUE(closedByServer());
    EXPECT_TRUE(serverThreadEnded());
}

} // namespace
