/*
 * Drives one loopback connection for tests. The constructor connects with Nagle batching off, send
 * pushes every byte or fails, and endSending shuts the write half. read returns one server message
 * per call: it keeps unread bytes in received_, looks there for a whole message before waiting,
 * and polls only until the deadline.
 */
#include "RawClient.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "Loopback.h"

namespace standin::tds::test {

RawClient::RawClient(int port) : fd_(rawConnect(port)) {
    if (fd_ < 0)
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on); // each send goes out alone
}

RawClient::~RawClient() {
    ::close(fd_);
}

bool RawClient::send(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE,
        // which would end the test process. A partial send loops for the rest.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void RawClient::endSending() {
    ::shutdown(fd_, SHUT_WR);
}

RawClient::Reply RawClient::read(std::chrono::milliseconds within, Unframed* message) {
    auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        std::size_t used = 0;
        auto whole = wholeMessages(received_, &used);
        if (!whole.empty()) {
            if (message)
                *message = unframe(whole.front());
            // Only the first message's bytes are removed, so any further whole or partial message
            // stays for the next read.
            received_.erase(received_.begin(),
                            received_.begin() + static_cast<std::ptrdiff_t>(whole.front().size()));
            return Reply::Message;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Reply::Silent;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        std::uint8_t buf[65536];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        // Zero means the server closed its side; a receive error is reported as Closed too.
        if (n <= 0)
            return Reply::Closed;
        received_.insert(received_.end(), buf, buf + n);
    }
}

} // namespace standin::tds::test
