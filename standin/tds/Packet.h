#pragma once
// Packet framing: the 8-byte header, the packet types the server handles, and the splitting of
// a response into packets of the negotiated size.

#include <cstddef>
#include <cstdint>
#include <span>

#include "ByteWriter.h"

namespace standin::tds {

namespace packet {
constexpr std::uint8_t sqlBatch = 1;
constexpr std::uint8_t rpc = 3;
constexpr std::uint8_t tabularResult = 4;
constexpr std::uint8_t attention = 6;
constexpr std::uint8_t transactionManager = 14;
constexpr std::uint8_t login7 = 16;
constexpr std::uint8_t sspi = 17;
constexpr std::uint8_t prelogin = 18;

constexpr std::uint8_t statusEndOfMessage = 0x01;
constexpr std::size_t headerSize = 8;
constexpr std::size_t minSize = 512;
constexpr std::size_t maxSize = 32767;
constexpr std::size_t defaultSize = 4096;
} // namespace packet

struct PacketHeader {
    std::uint8_t type = 0;
    std::uint8_t status = 0;
    std::uint16_t length = 0; // header included
    std::uint16_t spid = 0;
    std::uint8_t packetId = 0;
    std::uint8_t window = 0;

    bool endOfMessage() const { return status & packet::statusEndOfMessage; }
};

// Throws WireError when the length cannot be a packet's.
PacketHeader parsePacketHeader(std::span<const std::uint8_t, packet::headerSize> bytes);

// Appends payload to `wire` as packets of at most packetSize bytes each. The last packet carries
// end-of-message when endOfMessage is set. packetId counts on from call to call.
void appendPackets(Bytes& wire, std::uint8_t type, std::span<const std::uint8_t> payload,
                   std::size_t packetSize, bool endOfMessage, std::uint16_t spid,
                   std::uint8_t& packetId);

} // namespace standin::tds
