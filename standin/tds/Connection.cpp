/*
 * Serves one client connection on the calling thread, from pre-login to the end of its requests.
 * serveConnection builds a ClientSession, whose run first logs in: pre-login, LOGIN7, password or
 * integrated authentication, opening an engine Session and sending the acknowledgment. It then
 * reads requests until the client closes, dispatching SQL batches, RPCs, transaction-manager
 * requests and attentions. All replies go through one PacketWriter on the SocketChannel. An
 * AttentionWatcher, armed around each piece of engine work, cancels the Session when an attention
 * or a disconnect arrives. Before login, log lines go through the repeat-limited report; after it,
 * through plain writes.
 */
#include "Connection.h"

#include <algorithm>
#include <cstdio>

#include "AttentionWatcher.h"
#include "ByteReader.h"
#include "Log.h"
#include "Login.h"
#include "MemoryReturn.h"
#include "Packet.h"
#include "PacketWriter.h"
#include "Prelogin.h"
#include "Request.h"
#include "ResponseWriter.h"
#include "SocketChannel.h"
#include "StatementProcedures.h"
#include "TokenWriter.h"
#include "WireError.h"

namespace standin::tds {
namespace {

constexpr std::uint32_t oldestTdsVersion = 0x730A0003; // 7.3
constexpr std::uint32_t productVersion = 0x10000FA0;   // 16.0.4000
constexpr std::chrono::milliseconds waitForever{-1};

std::string hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

std::string abbreviated(std::string_view text, std::size_t limit = 300) {
    return text.size() > limit ? std::string(text.substr(0, limit)) + "..." : std::string(text);
}

class ClientSession {
public:
    // channel_ is declared before writer_, so it exists when writer_ is built on it. The last
    // writer argument is 50 + id % 30000, which stays within 50 to 30049 and so fits a uint16_t;
    // connection 30007 gets 57.
    ClientSession(int fd, std::uint32_t id, const ServerConfig& config, const Backend& backend,
                  const Log& log, const std::function<void()>& loggedIn)
        : fd_(fd), id_(id), config_(config), backend_(backend), log_(log), onLoggedIn_(loggedIn),
          channel_(fd, config.messageTimeout),
          writer_(channel_, packet::defaultSize, static_cast<std::uint16_t>(50 + id % 30000)) {}

    // Any exception from login or from requests ends the session here and is logged according to
    // the phase. PeerGone is logged at level 1, which keeps ordinary disconnects out of the
    // level-0 log.
    void run() {
        try {
            if (!logIn())
                return;
            serveRequests();
        } catch (const WireError& e) {
            sayAtAnyTime(0, "protocol error before login",
                         std::string("dropped, protocol error: ") + e.what());
        } catch (const PeerGone& e) {
            sayAtAnyTime(1, "client gone before login", std::string("client gone: ") + e.what());
        } catch (const std::exception& e) {
            sayAtAnyTime(0, "internal error before login",
                         std::string("dropped after an internal error: ") + e.what());
        }
    }

private:
    // What happens to a client that has logged in.
    void say(int level, const std::string& text) const {
        if (log_.enabled(level))
            log_.write(level, "connection " + std::to_string(id_) + ": " + text);
    }
    // What happens before login, which any client can cause as often as it likes: repeats of a
    // kind are kept from flooding the log.
    void sayBeforeLogin(int level, std::string_view kind, const std::string& text) const {
        if (log_.enabled(level))
            log_.report(level, kind, "connection " + std::to_string(id_) + ": " + text);
    }
    // Lets the catch handlers in run serve both phases: before login the kind groups repeats, and
    // after login it is unused.
    void sayAtAnyTime(int level, std::string_view kindBeforeLogin, const std::string& text) const {
        if (loggedIn_)
            say(level, text);
        else
            sayBeforeLogin(level, kindBeforeLogin, text);
    }

    std::optional<ClientMessage> nextMessage(std::chrono::milliseconds wait) {
        auto m = channel_.readMessage(wait);
        if (m && log_.enabled(3))
            sayAtAnyTime(3, "packet before login",
                         "received message type " + std::to_string(m->type) + ", " +
                             std::to_string(m->payload.size()) + " bytes");
        return m;
    }

    // Pre-login and login; false when the client is refused (and told why) or leaves. The
    // whole of it, however the client spreads its bytes, has one deadline.
    bool logIn() {
        // The deadline set here covers the whole login; endLoginLimits lifts it only after a
        // session has opened.
        channel_.limitForLogin(SocketChannel::Clock::now() + config_.messageTimeout);
        auto message = nextMessage(config_.messageTimeout);
        // Pre-login is optional: a client that starts with LOGIN7 goes straight to the checks
        // below.
        if (message && message->type == packet::prelogin) {
            if (!answerPrelogin(*message))
                return false;
            message = nextMessage(config_.messageTimeout);
        }
        if (!message)
            return false;
        // Any other packet type throws, which run logs as a protocol error before login.
        if (message->type != packet::login7)
            throw WireError("expected a login, got packet type " + std::to_string(message->type));
        LoginRequest login = parseLogin7(message->payload);
        // Old TDS versions are refused before any credential is checked, so no password is
        // verified for them.
        if (login.tdsVersion < oldestTdsVersion) {
            sayBeforeLogin(0, "old protocol",
                           "refused: TDS version " + hex32(login.tdsVersion) +
                               " (7.3 or 7.4 needed)");
            return refuse({18456, 1, 14,
                           "Login failed for user '" + login.userName +
                               "'. This server speaks TDS 7.3 and 7.4 only.",
                           "", 1});
        }
        std::vector<std::uint8_t> answerToken;
        auto user = authenticate(login, answerToken);
        if (!user)
            return false;
        // An empty database in LOGIN7 means the backend's default for the data directory.
        std::string database =
            login.database.empty() ? backend_.defaultDatabase(config_.dataDir) : login.database;
        Message openError;
        // On failure the backend fills openError. It is written ahead of the login-failed error,
        // so the client receives both in one reply.
        session_ = backend_.openSession(config_.dataDir, database, *user, &openError);
        if (!session_) {
            sayBeforeLogin(0, "database refused",
                           "login of '" + *user + "' refused: " + openError.text);
            putMessage(writer_.payload(), openError, config_.serverName);
            return refuse(loginFailed(*user));
        }
        channel_.endLoginLimits();
        // From here on, logging goes through say, and onLoggedIn_ runs before the acknowledgment
        // is written.
        loggedIn_ = true;
        if (onLoggedIn_)
            onLoggedIn_();
        acknowledgeLogin(login, answerToken);
        say(1, "'" + *user + "' logged in to " + session_->database() + " (" +
                   (login.integratedSecurity ? "integrated" : "SQL") + " login, from " +
                   (login.hostName.empty() ? "?" : login.hostName) + ", " +
                   (login.appName.empty() ? "?" : login.appName) + ")");
        return true;
    }

    // False when the client requires encryption: it gets the answer that there is none.
    bool answerPrelogin(const ClientMessage& message) {
        // The pre-login answer goes out even when the client requires encryption, so it learns
        // there is none. Returning false then ends the login before any LOGIN7 is read.
        PreloginRequest prelogin = parsePrelogin(message.payload);
        if (prelogin.requiresEncryption())
            sayBeforeLogin(0, "encryption required",
                           "refused: the client requires encryption, which this server does "
                           "not offer (set the client's encryption to off or request)");
        writer_.payload() = preloginResponse();
        writer_.endMessage(packet::tabularResult);
        return !prelogin.requiresEncryption();
    }

    // The user a login is for, checked; nothing (the client told) when refused.
    std::optional<std::string> authenticate(const LoginRequest& login,
                                            std::vector<std::uint8_t>& answerToken) {
        // With integrated security the SSPI bytes and the keytab go to the backend. An unset
        // verifyIntegrated counts as a refusal with an empty reason.
        if (login.integratedSecurity) {
            std::string reason;
            auto identity = backend_.verifyIntegrated
                                ? backend_.verifyIntegrated(login.sspi, config_.keytab, reason)
                                : std::nullopt;
            // An answer token above maxSspiBytes cannot be sent as an SSPI token, so the login is
            // refused instead.
            if (identity && identity->answerToken.size() > maxSspiBytes) {
                reason = "the answer token of " + std::to_string(identity->answerToken.size()) +
                         " bytes does not fit an SSPI token";
                identity.reset();
            }
            if (!identity) {
                sayBeforeLogin(0, "integrated login refused",
                               "integrated login refused: " + reason);
                // The user is not known at this point, so the login-failed message names an empty
                // user.
                refuse(loginFailed(""));
                return std::nullopt;
            }
            answerToken = std::move(identity->answerToken);
            return identity->user;
        }
        if (login.userName.empty() ||
            !backend_.checkLogin(config_.dataDir, login.userName, login.password)) {
            sayBeforeLogin(0, "login failed",
                           "login failed for user '" + login.userName +
                               "': unknown user or wrong password");
            refuse(loginFailed(login.userName));
            return std::nullopt;
        }
        return login.userName;
    }

    // The tokens the server answers a good login with, in the server's order.
    void acknowledgeLogin(const LoginRequest& login, const std::vector<std::uint8_t>& answerToken) {
        // Zero leaves the size to the server; any size is then clamped to
        // packet::minSize..packet::maxSize.
        std::uint32_t packetSize = login.packetSize == 0 ? packet::defaultSize : login.packetSize;
        packetSize = static_cast<std::uint32_t>(
            std::clamp<std::size_t>(packetSize, packet::minSize, packet::maxSize));
        // The answered version is the client's, capped at tdsVersion74. Any value other than the
        // two listed ones is answered as tdsVersion74, and so is a client asking for more than
        // tdsVersion74.
        std::uint32_t version = std::min(login.tdsVersion, tdsVersion74);
        if (version != 0x730A0003 && version != 0x730B0003)
            version = tdsVersion74;

        Bytes& out = writer_.payload();
        // Tokens go out in this order: the SSPI answer (only when there is one), the database
        // change from master with message 5701, the collation, the language change with 5703,
        // LOGINACK, the packet size change, then the final DONE.
        if (!answerToken.empty())
            putSspi(out, answerToken);
        putEnvChange(out, envchange::database, session_->database(), "master");
        putMessage(
            out, {5701, 2, 0, "Changed database context to '" + session_->database() + "'.", "", 1},
            config_.serverName);
        putCollationChange(out);
        putEnvChange(out, envchange::language, "us_english", "");
        putMessage(out, {5703, 1, 0, "Changed language setting to us_english.", "", 1},
                   config_.serverName);
        putLoginAck(out, version, "Microsoft SQL Server", productVersion);
        putEnvChange(out, envchange::packetSize, std::to_string(packetSize),
                     std::to_string(packet::defaultSize));
        putDone(out, token::done, done::final, std::nullopt);
        writer_.endMessage();
        // The acknowledgment itself still goes out at the old packet size; only the messages after
        // it use the agreed size.
        writer_.setPacketSize(packetSize);
    }

    static Message loginFailed(const std::string& user) {
        return {18456, 1, 14, "Login failed for user '" + user + "'.", "", 1};
    }

    // Ends the login with the error (after any already written); the connection then closes.
    bool refuse(const Message& m) {
        putMessage(writer_.payload(), m, config_.serverName);
        putDone(writer_.payload(), token::done, done::error, std::nullopt);
        writer_.endMessage();
        return false;
    }

    void serveRequests() {
        // The watcher exists only from here on. guarded dereferences it, so engine work runs only
        // inside this loop.
        watcher_.emplace(fd_);
        while (auto message = nextMessage(waitForever)) {
            // The size is noted before serving. Afterwards the message is reset first, so its
            // payload is freed before returnFreeMemory runs.
            const bool large = message->payload.size() >= largeRequestBytes;
            serveRequest(*message);
            if (large) {
                message.reset();
                returnFreeMemory();
            }
        }
        say(1, "closed by client");
    }

    void serveRequest(const ClientMessage& message) {
        switch (message.type) {
        case packet::sqlBatch:
            runBatch(message);
            break;
        case packet::rpc:
            runRpc(message);
            break;
        case packet::attention:
            answerAttention();
            break;
        case packet::transactionManager:
            runTransactionRequest(message);
            break;
        default:
            throw WireError("unexpected packet type " + std::to_string(message.type));
        }
    }

    void runBatch(const ClientMessage& message) {
        std::string sql = parseSqlBatch(message.payload);
        say(2, "batch: " + abbreviated(sql));
        ResponseWriter sink(writer_, config_.serverName, &log_);
        guarded(sink, [&] { session_->runBatch(sql, sink); });
        finish(sink);
    }

    void runRpc(const ClientMessage& message) {
        ResponseWriter sink(writer_, config_.serverName, &log_);
        std::vector<RpcCall> calls;
        // A request this server does not support becomes an error and an error DONE in the reply.
        // calls stays empty, so the loop below does nothing. Other parse failures propagate and
        // end the connection.
        try {
            calls = parseRpc(message.payload);
        } catch (const UnsupportedRequest& e) {
            say(1, std::string("RPC refused: ") + e.what());
            sink.message({e.number(), 1, 16, e.what(), "", 1});
            sink.statementDone(std::nullopt, true, false);
        }
        for (const auto& call : calls) {
            // Once an attention cancels the response, the remaining calls of the request are
            // skipped.
            if (sink.cancelled())
                break;
            say(2,
                "RPC " + call.name + " with " + std::to_string(call.params.size()) + " parameters");
            guarded(sink, [&] {
                // statements_ runs the calls it handles itself and returns false for the rest;
                // those go to the session as a stored procedure.
                if (!statements_.run(call, *session_, sink))
                    session_->runProcedure(call.name, call.params, sink);
            });
        }
        finish(sink);
    }

    // Transaction requests arrive when the client turns autocommit off: they become the
    // statements that do the same.
    void runTransactionRequest(const ClientMessage& message) {
        ByteReader r(message.payload);
        std::uint32_t headers = r.u32le();
        // The headers length counts its own four bytes, so a value of 22 means 18 more bytes to
        // skip. A value below 4, or one longer than what remains, is refused before the skip.
        if (headers < 4 || headers - 4 > r.remaining())
            throw WireError("transaction request headers do not fit the message");
        r.skip(headers - 4);
        std::uint16_t request = r.u16le();
        std::string sql;
        bool beginAfter = false;
        // Request 5 begins a transaction, 7 commits and 8 rolls back. Requests 7 and 8 are each
        // followed by a transaction name counted in UTF-16 characters and an optional flag byte,
        // whose low bit asks for a new transaction afterwards.
        switch (request) {
        case 5:
            sql = "BEGIN TRANSACTION";
            break;
        case 7:
        case 8:
            sql = request == 7 ? "COMMIT" : "ROLLBACK";
            r.skip(r.u8() * 2u); // transaction name
            beginAfter = !r.atEnd() && (r.u8() & 1);
            break;
        default:
            throw WireError("transaction request " + std::to_string(request) + " not understood");
        }
        say(2, "transaction request: " + sql + (beginAfter ? ", then BEGIN TRANSACTION" : ""));
        ResponseWriter sink(writer_, config_.serverName, &log_);
        guarded(sink, [&] {
            session_->runBatch(sql, sink);
            if (beginAfter)
                session_->runBatch("BEGIN TRANSACTION", sink);
        });
        finish(sink);
    }

    // Runs the engine's work with an eye on the client: an attention stops the engine. An
    // exception becomes an error for the client.
    template <class F> void guarded(ResponseWriter& sink, F&& work) {
        struct Watch {
            explicit Watch(ClientSession& c) : c(c) {
                c.watcher_->arm([&c] { c.session_->cancel(); });
            }
            ~Watch() { c.watcher_->disarm(); }
            ClientSession& c;
        } watch(*this);
        try {
            work();
        } catch (const PeerGone&) {
            throw;
        } catch (const std::exception& e) {
            say(0, std::string("request failed inside the server: ") + e.what());
            sink.message(
                {50000, 1, 16, std::string("Internal error of the server: ") + e.what(), "", 1});
            sink.statementDone(std::nullopt, true, false);
        }
    }

    // After a cancelled response the next message must be the attention. Any other type is a
    // protocol error, and no message at all means the client closed.
    void finish(ResponseWriter& sink) {
        sink.finish();
        if (!sink.cancelled())
            return;
        say(2, "request cancelled by the client");
        // the attention that stopped it was only peeked at: take it off the socket
        auto attention = nextMessage(config_.messageTimeout);
        if (!attention)
            throw PeerGone("client closed the connection after cancelling");
        if (attention->type != packet::attention)
            throw WireError("expected an attention, got packet type " +
                            std::to_string(attention->type));
    }

    // An attention that finds nothing running is acknowledged by a DONE carrying the attention
    // flag.
    void answerAttention() {
        say(2, "attention with nothing running");
        putDone(writer_.payload(), token::done, done::attention, std::nullopt);
        writer_.endMessage();
    }

    int fd_;
    std::uint32_t id_;
    const ServerConfig& config_;
    const Backend& backend_;
    const Log& log_;
    // Refers to the caller's function. It, config_, backend_ and log_ must outlive the session,
    // and serveConnection's call keeps them alive while the session runs.
    const std::function<void()>& onLoggedIn_;
    bool loggedIn_ = false;
    SocketChannel channel_;
    PacketWriter writer_;
    std::unique_ptr<Session> session_;
    StatementProcedures statements_;
    std::optional<AttentionWatcher> watcher_; // from login on
};

} // namespace

// Catches what run does not, including failures while building the session and exceptions not
// derived from std::exception, so nothing escapes serveConnection.
void serveConnection(int fd, std::uint32_t connectionId, const ServerConfig& config,
                     const Backend& backend, const Log& log,
                     const std::function<void()>& loggedIn) {
    try {
        ClientSession(fd, connectionId, config, backend, log, loggedIn).run();
    } catch (const std::exception& e) {
        log.write(0, "connection " + std::to_string(connectionId) + ": " + e.what());
    } catch (...) {
        log.write(0, "connection " + std::to_string(connectionId) + ": unknown failure");
    }
}

} // namespace standin::tds
