#pragma once
// One client's socket: whole messages in (packets joined, every length checked, a time limit on
// a message once it has begun), responses out, and a non-blocking look for an attention.

#include <chrono>
#include <cstdint>
#include <optional>

#include "ByteWriter.h"
#include "Transport.h"

namespace standin::tds {

struct ClientMessage {
    std::uint8_t type = 0;
    std::uint8_t status = 0; // of the first packet
    Bytes payload;
};

class SocketChannel : public Transport {
public:
    // The channel does not own fd.
    SocketChannel(int fd, std::chrono::milliseconds messageTimeout);

    // The next whole message. Waits up to firstByteTimeout for it to begin (forever when
    // negative); nothing when the client closed the connection between messages.
    std::optional<ClientMessage> readMessage(std::chrono::milliseconds firstByteTimeout);

    void send(std::span<const std::uint8_t> bytes) override;
    bool cancelRequested() override;

    // The longest request taken (a batch's text, a call's parameters).
    static constexpr std::size_t maxMessageBytes = 16u << 20;
    static constexpr std::size_t maxPacketsPerMessage = maxMessageBytes / 512;

private:
    // Reads exactly out.size() bytes; false when the peer closed before the first one and
    // mayEnd is set.
    bool readExact(std::span<std::uint8_t> out, std::chrono::milliseconds firstTimeout,
                   bool mayEnd);

    int fd_;
    std::chrono::milliseconds messageTimeout_;
};

} // namespace standin::tds
