#include "SocketChannel.h"

#include <cerrno>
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

bool SocketChannel::readExact(std::span<std::uint8_t> out, std::chrono::milliseconds firstTimeout,
                              bool mayEnd) {
    std::size_t got = 0;
    while (got < out.size()) {
        pollfd p{fd_, POLLIN, 0};
        auto timeout = got == 0 ? firstTimeout : messageTimeout_;
        int ready = ::poll(&p, 1, timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw PeerGone(std::string("poll: ") + std::strerror(errno));
        }
        if (ready == 0)
            throw WireError(got == 0 && mayEnd ? "no request within the time limit"
                                               : "client stalled in the middle of a packet");
        ssize_t n = ::recv(fd_, out.data() + got, out.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw PeerGone(std::string("receive: ") + std::strerror(errno));
        }
        if (n == 0) {
            if (got == 0 && mayEnd)
                return false;
            throw PeerGone("client closed the connection in the middle of a packet");
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<ClientMessage>
SocketChannel::readMessage(std::chrono::milliseconds firstByteTimeout) {
    ClientMessage message;
    for (std::size_t packets = 0;; ++packets) {
        const bool first = packets == 0;
        if (packets == maxPacketsPerMessage) // empty packets would never reach the byte limit
            throw WireError("message of more than " + std::to_string(maxPacketsPerMessage) +
                            " packets");
        std::uint8_t raw[packet::headerSize];
        if (!readExact(raw, first ? firstByteTimeout : messageTimeout_, first))
            return std::nullopt;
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
        if (message.payload.size() + body > maxMessageBytes)
            throw WireError("message longer than " + std::to_string(maxMessageBytes) + " bytes");
        std::size_t at = message.payload.size();
        message.payload.resize(at + body);
        readExact(std::span(message.payload).subspan(at), messageTimeout_, false);
        if (h.endOfMessage())
            return message;
    }
}

void SocketChannel::send(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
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
    ssize_t n = ::recv(fd_, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0)
        return true; // gone: nothing more is worth sending
    return n == 1 && first == packet::attention;
}

} // namespace standin::tds
