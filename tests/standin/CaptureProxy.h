#pragma once
// Stands between real clients and the server on loopback, passing everything on, and keeps what
// the clients sent: real client messages for tests to replay and damage.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ByteWriter.h"

namespace standin::tds::test {

class CaptureProxy {
public:
    // Throws std::runtime_error when it cannot listen.
    explicit CaptureProxy(int serverPort);
    ~CaptureProxy();
    CaptureProxy(const CaptureProxy&) = delete;
    CaptureProxy& operator=(const CaptureProxy&) = delete;

    int port() const { return port_; }
    // The whole messages clients sent so far, in order, each as its packets.
    std::vector<Bytes> clientMessages() const;

private:
    void serve();
    void relay(int client);

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Bytes> streams_; // per connection, what its client sent
    std::thread thread_;
};

} // namespace standin::tds::test
