#pragma once
// A client on a loopback TCP socket that sends any bytes at all and reads the server's answers
// back as whole messages: for tests that play a broken or hostile client.

#include <chrono>
#include <optional>

#include "ByteWriter.h"
#include "WireTestSupport.h"

namespace standin::tds::test {

class RawClient {
public:
    // Throws std::runtime_error when the server cannot be reached.
    explicit RawClient(int port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // False when the server no longer takes bytes.
    bool send(const Bytes& bytes);
    // Tells the server nothing more comes (the socket's sending half is shut).
    void endSending();

    enum class Reply { Message, Closed, Silent };
    // The server's next whole message (in *message, its packets joined); Closed when the server
    // closed the connection first; Silent when neither came within `within`.
    Reply read(std::chrono::milliseconds within, Unframed* message = nullptr);

private:
    int fd_ = -1;
    Bytes received_; // bytes of messages not yet whole
};

} // namespace standin::tds::test
