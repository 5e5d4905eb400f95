#pragma once
// TCP on the loopback interface, as the tests' own clients and proxy use it.

#include <netinet/in.h>

namespace standin::tds::test {

// 127.0.0.1 with the port (0: any free one, for a listener).
sockaddr_in loopbackAddress(int port);
// A TCP socket connected to 127.0.0.1:port, or -1.
int rawConnect(int port);

} // namespace standin::tds::test
