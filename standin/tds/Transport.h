#pragma once
// Where a response goes: a client socket, or a buffer in tests.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace standin::tds {

// The client closed the connection or the socket failed: nothing more can be said to it.
class PeerGone : public std::runtime_error {
public:
    explicit PeerGone(const std::string& what) : std::runtime_error(what) {}
};

class Transport {
public:
    virtual ~Transport() = default;
    // Sends all bytes or throws PeerGone.
    virtual void send(std::span<const std::uint8_t> bytes) = 0;
    // True when the client has sent an attention (cancel) that was not read yet, or has gone.
    // Never blocks.
    virtual bool cancelRequested() = 0;
};

} // namespace standin::tds
