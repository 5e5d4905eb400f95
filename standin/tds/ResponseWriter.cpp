#include "ResponseWriter.h"

#include "Log.h"
#include "TokenWriter.h"

namespace standin::tds {

ResponseWriter::ResponseWriter(PacketWriter& out, std::string serverName, const Log* log)
    : out_(out), serverName_(std::move(serverName)), log_(log) {}

void ResponseWriter::afterToken() {
    try {
        if (!out_.flushIfFull())
            cancelled_ = true;
    } catch (const PeerGone& e) {
        // never thrown through the engine: it sees a cancel, the connection ends after it
        cancelled_ = true;
        peerGone_ = e;
    }
}

void ResponseWriter::releaseHeldDone() {
    if (!held_)
        return;
    putDone(out_.payload(), held_->token, held_->status | done::more, held_->count);
    held_.reset();
}

void ResponseWriter::endResultSet() {
    if (encoder_ && encoder_->unsentValues() > 0 && log_)
        log_->write(0, std::to_string(encoder_->unsentValues()) +
                           " values did not fit their column's type or length"
                           " (sent as NULL or cut short)");
    encoder_.reset();
}

void ResponseWriter::columns(const std::vector<Column>& cols) {
    if (cancelled_)
        return;
    releaseHeldDone();
    endResultSet();
    encoder_.emplace(cols);
    encoder_->putColMetadata(out_.payload());
    afterToken();
}

bool ResponseWriter::row(const std::vector<Value>& values) {
    if (cancelled_ || !encoder_)
        return !cancelled_;
    encoder_->putRow(out_.payload(), values);
    afterToken();
    return !cancelled_;
}

void ResponseWriter::message(const Message& m) {
    if (cancelled_)
        return;
    releaseHeldDone();
    putMessage(out_.payload(), m, serverName_);
    if (m.severity >= 11)
        errorSinceDone_ = true;
    afterToken();
}

void ResponseWriter::statementDone(std::optional<std::int64_t> count, bool error,
                                   bool inProcedure) {
    if (cancelled_)
        return;
    releaseHeldDone();
    endResultSet();
    std::uint16_t status = error ? done::error : done::final;
    held_ = HeldDone{inProcedure ? token::doneInProc : token::done, status, count};
    errorSinceDone_ = false;
}

void ResponseWriter::procedureDone(int returnStatus, bool error) {
    if (cancelled_)
        return;
    releaseHeldDone();
    endResultSet();
    putReturnStatus(out_.payload(), returnStatus);
    held_ = HeldDone{token::doneProc, error ? done::error : done::final, std::nullopt};
    errorSinceDone_ = false;
    afterToken();
}

void ResponseWriter::outputParameter(std::uint16_t ordinal, const std::string& name,
                                     std::int32_t value) {
    if (cancelled_)
        return;
    // goes between the return status and the procedure's DONE, which stays held
    if (!held_ || held_->token != token::doneProc)
        releaseHeldDone();
    putReturnValue(out_.payload(), ordinal, name, value);
    afterToken();
}

void ResponseWriter::finish() {
    endResultSet();
    if (peerGone_)
        throw *peerGone_;
    // an attention may have stopped the engine while nothing was being sent
    if (!cancelled_ && out_.cancelRequested())
        cancelled_ = true;
    if (cancelled_) {
        // What is held ends with a whole token (the cancel is only seen between tokens), and
        // the client parses on to the attention's DONE: send it all, then that DONE.
        held_.reset();
        putDone(out_.payload(), token::done, done::attention, std::nullopt);
    } else if (held_) {
        putDone(out_.payload(), held_->token, held_->status, held_->count);
        held_.reset();
    } else {
        putDone(out_.payload(), token::done, errorSinceDone_ ? done::error : done::final,
                std::nullopt);
    }
    out_.endMessage();
    out_.clearCancel();
}

} // namespace standin::tds
