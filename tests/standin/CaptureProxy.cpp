/*
 * Relays TCP traffic on loopback between local clients and a server port, and records the bytes
 * each client sent. The constructor binds a listener on a kernel-chosen port and starts a thread
 * running serve. serve accepts one client at a time and hands it to relay, which opens its own
 * connection to the server and copies bytes both ways. Client-to-server bytes are appended, under
 * mutex_, to a per-connection stream. clientMessages splits every stream into whole messages
 * through wholeMessages. The destructor sets stopping_, which both loops check after each poll
 * timeout, then joins the thread.
 */
#include "CaptureProxy.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "Loopback.h"
#include "WireTestSupport.h"

namespace standin::tds::test {
namespace {

constexpr int pollMilliseconds = 50; // how soon a stop is noticed

} // namespace

CaptureProxy::CaptureProxy(int serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port; getsockname then reads the chosen one back into
    // addr for port_.
    sockaddr_in addr = loopbackAddress(0);
    socklen_t size = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        ::close(listener_);
        throw std::runtime_error("the capturing proxy cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

CaptureProxy::~CaptureProxy() {
    stopping_ = true;
    // Joining before closing the listener keeps serve from polling a closed descriptor; serve and
    // relay notice stopping_ within one 50 ms poll.
    thread_.join();
    ::close(listener_);
}

std::vector<Bytes> CaptureProxy::clientMessages() const {
    std::lock_guard lock(mutex_);
    std::vector<Bytes> all;
    for (const auto& stream : streams_)
        for (auto& message : wholeMessages(stream))
            all.push_back(std::move(message));
    return all;
}

void CaptureProxy::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, pollMilliseconds) <= 0)
            continue;
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        relay(client); // one client at a time is all a capture needs
        ::close(client);
    }
}

void CaptureProxy::relay(int client) {
    int server = rawConnect(serverPort_);
    if (server < 0)
        return;
    {
        std::lock_guard lock(mutex_);
        // Each connection gets a fresh stream, and only this thread adds streams, so
        // streams_.back() stays this connection's stream for the whole relay.
        streams_.emplace_back();
    }
    std::uint8_t buf[65536];
    while (!stopping_) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, pollMilliseconds) <= 0)
            continue;
        bool open = true;
        for (int k = 0; k < 2 && open; ++k) {
            if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // A hang-up or error also reaches recv, whose zero or negative result ends the relay.
            ssize_t n = ::recv(p[k].fd, buf, sizeof buf, 0);
            open =
                n > 0 && ::send(p[1 - k].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) == n;
            // Only client-to-server bytes are recorded, and only after they were forwarded in
            // full.
            if (open && k == 0) {
                std::lock_guard lock(mutex_);
                streams_.back().insert(streams_.back().end(), buf, buf + n);
            }
        }
        if (!open)
            break;
    }
    ::close(server);
}

} // namespace standin::tds::test
