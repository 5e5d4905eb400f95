#pragma once
// The listening socket on 127.0.0.1 and one thread per client connection.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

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

private:
    void serve(int fd, std::uint32_t id);
    bool stopAll();

    ServerConfig config_;
    Backend backend_;
    const Log& log_;
    int listenFd_ = -1;
    std::mutex mutex_;
    std::condition_variable allGone_;
    std::set<int> clients_;
    std::uint32_t nextId_ = 1;
};

} // namespace standin::tds
