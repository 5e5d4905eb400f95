#pragma once
// Turns the engine's events for one request into tokens. The last DONE of a response must not
// say "more", so each DONE is held back until the next event shows whether more follows.
// Once the client cancels, further events are dropped and the response ends with a DONE
// carrying the attention flag.

#include <cstdint>
#include <optional>
#include <string>

#include "PacketWriter.h"
#include "RowEncoder.h"
#include "engine/Engine.h"

namespace standin::tds {

class Log;

class ResponseWriter : public ResultSink {
public:
    ResponseWriter(PacketWriter& out, std::string serverName, const Log* log = nullptr);

    void columns(const std::vector<Column>& cols) override;
    bool row(const std::vector<Value>& values) override;
    void message(const Message& m) override;
    void statementDone(std::optional<std::int64_t> count, bool error, bool inProcedure) override;
    void procedureDone(int returnStatus, bool error) override;

    // An output parameter of the procedure just ended (after procedureDone).
    void outputParameter(std::uint16_t ordinal, const std::string& name, std::int32_t value);

    // Sends the rest of the response and ends the message. Throws PeerGone when the client
    // went away during the request (the engine itself only saw its rows refused).
    void finish();
    // True once the client has cancelled this request.
    bool cancelled() const { return cancelled_; }

private:
    struct HeldDone {
        std::uint8_t token;
        std::uint16_t status;
        std::optional<std::int64_t> count;
    };
    // Writes the held DONE, if any, saying that more follows.
    void releaseHeldDone();
    void afterToken();
    void endResultSet();

    PacketWriter& out_;
    std::string serverName_;
    const Log* log_;
    std::optional<RowEncoder> encoder_;
    std::optional<HeldDone> held_;
    bool errorSinceDone_ = false;
    bool cancelled_ = false;
    std::optional<PeerGone> peerGone_;
};

} // namespace standin::tds
