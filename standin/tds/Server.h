#pragma once
// The listening socket on 127.0.0.1 and one thread per client connection.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "Connection.h"
#include "Log.h"

namespace standin::tds {

class Server {
public:
    Server(ServerConfig config, Backend backend, const Log& log);
    ~Server();

    // Binds 127.0.0.1:port (0: any free port); throws std::runtime_error when it cannot.
    // Returns the port taken.
    std::uint16_t listen(std::uint16_t port);
    // Accepts clients until stopFd becomes readable (a signalfd, or a pipe in tests); then
    // closes every connection and waits for their threads. False when some thread would not
    // end in time (still inside a long statement): the process must then end without
    // destroying the server.
    bool run(int stopFd);

    static constexpr std::size_t maxConnections = 256;
    // Of those, how many may be still logging in; the rest is kept for clients that have
    // logged in. A client arriving beyond it ends the one that has waited longest to log in
    // (a real login takes milliseconds), so stalled clients can never lock a real one out.
    static constexpr std::size_t maxLoggingIn = 64;

private:
    struct Client {
        std::uint32_t id = 0;
        bool loggedIn = false;
        bool ended = false; // made room for a newer client; its thread is on its way out
    };

    // Under mutex_: makes room for a newly accepted client; false when there is none to make.
    bool makeRoom();
    // Under mutex_: ends the connection that has waited longest to log in; false when none is.
    bool endLongestLoggingIn();
    void serve(int fd, std::uint32_t id);
    bool stopAll();

    ServerConfig config_;
    Backend backend_;
    const Log& log_;
    int listenFd_ = -1;
    std::mutex mutex_;
    std::condition_variable allGone_;
    std::map<int, Client> clients_; // by socket
    std::uint32_t nextId_ = 1;
};

} // namespace standin::tds
