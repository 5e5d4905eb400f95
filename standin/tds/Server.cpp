/*
 * Accepts TCP clients on the loopback address and serves each on its own detached thread, keeping
 * a map from socket to client record under one mutex. run polls the listening socket together with
 * a stop descriptor, and each accepted socket must pass makeRoom before it gets an id, a record
 * and a thread. serve marks the record logged in through a callback, then erases it, closes the
 * socket and signals allGone_. stopAll shuts every socket down and waits on allGone_. listen must
 * succeed before run is called.
 */
#include "Server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace standin::tds {

Server::Server(ServerConfig config, Backend backend, const Log& log)
    : config_(std::move(config)), backend_(std::move(backend)), log_(log) {}

Server::~Server() {
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

std::uint16_t Server::listen(std::uint16_t port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                 std::strerror(errno));
    // a burst of new clients waits in the kernel's queue, not in the clients' connect retries
    if (::listen(listenFd_, static_cast<int>(maxConnections)) < 0)
        throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

bool Server::run(int stopFd) {
    for (;;) {
        // No timeout: the loop only wakes for a connection, a stop request or a signal.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            log_.write(0, std::string("poll: ") + std::strerror(errno));
            break;
        }
        // Any event on stopFd, including an error or hangup, ends the accept loop.
        if (fds[1].revents)
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            // Transient accept failures are retried at once; any other error is logged and
            // followed by a short pause so the loop does not spin.
            if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
                log_.write(0, std::string("accept: ") + std::strerror(errno));
                std::this_thread::sleep_for(std::chrono::milliseconds(50)); // e.g. out of files
            }
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::uint32_t id;
        {
            std::lock_guard lock(mutex_);
            // The new socket is not in clients_ yet, so the counts in makeRoom cover only the
            // clients already there.
            if (!makeRoom()) {
                log_.report(0, "server full",
                            "refused a connection: " + std::to_string(maxConnections) +
                                " connections already open");
                ::close(fd);
                continue;
            }
            id = nextId_++;
            // The record is inserted before the thread starts, so serve's login callback and its
            // final erase always find it.
            clients_[fd] = Client{id};
        }
        // any client can connect as often as it likes: repeats are kept from flooding the log
        log_.report(1, "connection",
                    "connection " + std::to_string(id) + " from port " +
                        std::to_string(ntohs(peer.sin_port)));
        try {
            std::thread([this, fd, id] { serve(fd, id); }).detach();
        } catch (const std::exception& e) {
            log_.write(0, std::string("cannot start a connection thread: ") + e.what());
            std::lock_guard lock(mutex_);
            // serve never runs here, so this code must remove the record and close the socket
            // itself.
            clients_.erase(fd);
            ::close(fd);
        }
    }
    return stopAll();
}

// Example: 256 open, 64 of them logging in. The first call ends the oldest of those and open drops
// to 255, so the second test passes. The record count is still 256, which is below the 320
// allowed.
bool Server::makeRoom() {
    std::size_t open = 0, loggingIn = 0;
    for (const auto& [fd, client] : clients_) {
        open += !client.ended;
        loggingIn += !client.ended && !client.loggedIn;
    }
    if (loggingIn >= maxLoggingIn && endLongestLoggingIn())
        --open;
    // When every open client has logged in, endLongestLoggingIn finds no one and the new client is
    // refused.
    if (open >= maxConnections && !endLongestLoggingIn())
        return false;
    // threads of ended connections are leaving; never more than this many at once
    return clients_.size() < maxConnections + maxLoggingIn;
}

bool Server::endLongestLoggingIn() {
    // Ids grow with each accept, so the smallest id not yet logged in belongs to the client that
    // has waited longest.
    auto longest = clients_.end();
    for (auto it = clients_.begin(); it != clients_.end(); ++it)
        if (!it->second.ended && !it->second.loggedIn &&
            (longest == clients_.end() || it->second.id < longest->second.id))
            longest = it;
    if (longest == clients_.end())
        return false;
    // Marking it ended keeps it out of the counts and out of the next search while its thread is
    // still leaving.
    longest->second.ended = true;
    ::shutdown(longest->first, SHUT_RDWR); // wakes its thread, which then ends
    log_.report(1, "dropped to make room",
                "connection " + std::to_string(longest->second.id) +
                    ": dropped, not logged in yet, to make room for a new client");
    return true;
}

void Server::serve(int fd, std::uint32_t id) {
    serveConnection(fd, id, config_, backend_, log_, [this, fd] {
        std::lock_guard lock(mutex_);
        clients_[fd].loggedIn = true;
    });
    std::lock_guard lock(mutex_);
    // The record is erased before close under the lock. accept4 can reuse the number only after
    // the close, so a new client's record is never erased by the old thread.
    clients_.erase(fd);
    ::close(fd);
    allGone_.notify_all();
}

bool Server::stopAll() {
    log_.write(1, "stopping");
    std::unique_lock lock(mutex_);
    // shutdown, not close: each thread still owns its socket and closes it in serve.
    for (const auto& [fd, client] : clients_)
        ::shutdown(fd, SHUT_RDWR); // wakes the thread blocked on it
    if (allGone_.wait_for(lock, std::chrono::seconds(10), [this] { return clients_.empty(); })) {
        log_.tellLeftOut();
        return true;
    }
    // A false result tells the caller that threads still use this server.
    log_.write(0, std::to_string(clients_.size()) + " connections still busy at exit");
    return false;
}

} // namespace standin::tds
