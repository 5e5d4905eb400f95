#pragma once
// One client's socket: whole messages in (packets joined, every length checked, a deadline on a
// message once it has begun), responses out, and a non-blocking look for an attention.

#include <chrono>
#include <cstdint>
#include <optional>

#include "ByteWriter.h"
#include "Packet.h"
#include "Transport.h"

namespace standin::tds {

struct ClientMessage {
    std::uint8_t type = 0;
    std::uint8_t status = 0; // of the first packet
    Bytes payload;
};

class SocketChannel : public Transport {
public:
    using Clock = std::chrono::steady_clock;

    // The channel does not own fd. Once a message has begun, the whole of it must arrive
    // within messageTimeout, however the client spreads its bytes.
    SocketChannel(int fd, std::chrono::milliseconds messageTimeout);

    // Until the login is over: messages no longer than a login needs, and every read done by
    // the login's deadline, whatever it waits for.
    void limitForLogin(Clock::time_point deadline);
    void endLoginLimits();

    // The next whole message. Waits up to firstByteTimeout for it to begin (forever when
    // negative); nothing when the client closed the connection between messages.
    std::optional<ClientMessage> readMessage(std::chrono::milliseconds firstByteTimeout);

    void send(std::span<const std::uint8_t> bytes) override;
    bool cancelRequested() override;

    // The longest request taken (a batch's text, a call's parameters).
    static constexpr std::size_t maxMessageBytes = 16u << 20;
    static constexpr std::size_t maxPacketsPerMessage = maxMessageBytes / packet::minSize;
    // The longest pre-login or login message taken. A login with every name at its longest
    // (128 characters), the password and the largest integrated-login token the login takes
    // (65535 bytes; Kerberos tickets are a few kilobytes) is under 70 KB.
    static constexpr std::size_t maxLoginMessageBytes = 128u << 10;

private:
    using Deadline = std::optional<Clock::time_point>; // none: no limit

    // Reads exactly out.size() bytes by the deadline, else throws WireError(late); false when
    // the peer closed before the first one and mayEnd is set.
    bool readExact(std::span<std::uint8_t> out, Deadline deadline, bool mayEnd, const char* late);

    int fd_;
    std::chrono::milliseconds messageTimeout_;
    Deadline loginDeadline_;
};

} // namespace standin::tds
