/*
 * Reads whole client messages from a socket it does not own and writes responses back. Each
 * message is built by joining packets until end-of-message. One deadline covers the first byte, a
 * second covers the rest of the message, and both are cut short by the login deadline while
 * limitForLogin is in force. readExact does all the waiting: it polls with the time left and
 * receives into the caller's buffer. readMessage calls it for one byte, then for the rest of each
 * header and for each body. cancelRequested peeks at the socket without taking anything from it.
 */
#include "SocketChannel.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>

#include "Packet.h"
#include "WireError.h"

namespace standin::tds {
namespace {

// The client messages the server may ever see; anything else is not a TDS client.
bool knownType(std::uint8_t type) {
    // Checked only on a message's first packet; later packets must repeat that type.
    switch (type) {
    case packet::sqlBatch:
    case packet::rpc:
    case packet::attention:
    case packet::transactionManager:
    case packet::login7:
    case packet::sspi:
    case packet::prelogin:
        return true;
    default:
        return false;
    }
}

} // namespace

SocketChannel::SocketChannel(int fd, std::chrono::milliseconds messageTimeout)
    : fd_(fd), messageTimeout_(messageTimeout) {}

void SocketChannel::limitForLogin(Clock::time_point deadline) {
    loginDeadline_ = deadline;
}

void SocketChannel::endLoginLimits() {
    loginDeadline_.reset();
}

bool SocketChannel::readExact(std::span<std::uint8_t> out, Deadline deadline, bool mayEnd,
                              const char* late) {
    std::size_t got = 0;
    while (got < out.size()) {
        int wait = -1;
        if (deadline) {
            // Rounded up, so 0.4 ms left waits 1 ms instead of calling poll with 0 and spinning.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0)
                throw WireError(late);
            // poll takes an int timeout, so very distant deadlines are clamped.
            wait = static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX));
        }
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw PeerGone(std::string("poll: ") + std::strerror(errno));
        }
        if (ready == 0)
            continue; // the deadline decides, at the top
        ssize_t n = ::recv(fd_, out.data() + got, out.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw PeerGone(std::string("receive: ") + std::strerror(errno));
        }
        if (n == 0) {
            // A close before any byte is a normal end only when mayEnd is set; a close after part
            // of the data always throws.
            if (got == 0 && mayEnd)
                return false;
            throw PeerGone("client closed the connection in the middle of a packet");
        }
        got += static_cast<std::size_t>(n);
        // Bytes received after the deadline still fail, even though they arrived in full.
        if (deadline && Clock::now() > *deadline)
            throw WireError(late); // bytes that came too late do not count
    }
    return true;
}

std::optional<ClientMessage>
SocketChannel::readMessage(std::chrono::milliseconds firstByteTimeout) {
    const char* const loginLate = "login not finished within the time limit";
    // The first byte may be waited for; from then on the whole message has its deadline.
    std::uint8_t raw[packet::headerSize];
    Deadline firstByte;
    // A negative timeout leaves firstByte empty, so the wait has no limit.
    if (firstByteTimeout.count() >= 0)
        firstByte = Clock::now() + firstByteTimeout;
    // The earlier deadline wins and brings its own message. Example: with the login due in 2 s and
    // a 30 s first-byte limit, the wait ends at 2 s with loginLate.
    const bool loginFirst = loginDeadline_ && (!firstByte || *loginDeadline_ <= *firstByte);
    if (!readExact(std::span(raw, 1), loginFirst ? loginDeadline_ : firstByte, true,
                   loginFirst ? loginLate : "no request within the time limit"))
        return std::nullopt;
    // The whole-message clock starts after the first byte, so idle time between messages does not
    // count against it.
    Clock::time_point whole = Clock::now() + messageTimeout_;
    const char* late = "message not finished within the time limit";
    if (loginDeadline_ && *loginDeadline_ < whole) {
        whole = *loginDeadline_;
        late = loginLate;
    }
    const std::size_t maxBytes = loginDeadline_ ? maxLoginMessageBytes : maxMessageBytes;
    // The packet count is capped because empty packets add no bytes and would never hit maxBytes.
    const std::size_t maxPackets = maxBytes / packet::minSize;

    ClientMessage message;
    for (std::size_t packets = 0;; ++packets) {
        const bool first = packets == 0;
        if (packets == maxPackets) // empty packets would never reach the byte limit
            throw WireError("message of more than " + std::to_string(maxPackets) + " packets");
        // On the first packet, raw[0] already holds the type byte, so only the rest of the header
        // is read.
        readExact(std::span(raw).subspan(first ? 1 : 0), whole, false, late);
        PacketHeader h = parsePacketHeader(std::span<const std::uint8_t, packet::headerSize>(raw));
        if (first) {
            if (!knownType(h.type))
                throw WireError("unknown packet type " + std::to_string(h.type));
            message.type = h.type;
            message.status = h.status;
        } else if (h.type != message.type) {
            throw WireError("packet type " + std::to_string(h.type) + " inside a message of type " +
                            std::to_string(message.type));
        }
        std::size_t body = h.length - packet::headerSize;
        // Checked before resize, so the buffer never grows past maxBytes.
        if (message.payload.size() + body > maxBytes)
            throw WireError("message longer than " + std::to_string(maxBytes) + " bytes");
        std::size_t at = message.payload.size();
        message.payload.resize(at + body);
        readExact(std::span(message.payload).subspan(at), whole, false, late);
        if (h.endOfMessage())
            return message;
    }
}

void SocketChannel::send(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error here instead of SIGPIPE; the loop covers
        // partial sends.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PeerGone(std::string("send: ") + std::strerror(errno));
        }
        sent += static_cast<std::size_t>(n);
    }
}

bool SocketChannel::cancelRequested() {
    std::uint8_t first = 0;
    // MSG_PEEK leaves the byte for readMessage, and MSG_DONTWAIT returns at once. With nothing
    // waiting, n is negative and the result is false.
    ssize_t n = ::recv(fd_, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0)
        return true; // gone: nothing more is worth sending
    return n == 1 && first == packet::attention;
}

} // namespace standin::tds
