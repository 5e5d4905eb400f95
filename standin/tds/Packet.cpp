/*
 * Decodes the 8-byte packet header, whose length and spid are big-endian, and refuses lengths
 * shorter than the header. appendPackets cuts a payload into packets of the negotiated size, each
 * with its own header.
 */
#include "Packet.h"

#include <algorithm>
#include <string>

#include "WireError.h"

namespace standin::tds {

PacketHeader parsePacketHeader(std::span<const std::uint8_t, packet::headerSize> b) {
    PacketHeader h;
    h.type = b[0];
    h.status = b[1];
    h.length = static_cast<std::uint16_t>(b[2] << 8 | b[3]);
    h.spid = static_cast<std::uint16_t>(b[4] << 8 | b[5]);
    h.packetId = b[6];
    h.window = b[7];
    if (h.length < packet::headerSize)
        throw WireError("packet length " + std::to_string(h.length) +
                        " is shorter than its header");
    return h;
}

void appendPackets(Bytes& wire, std::uint8_t type, std::span<const std::uint8_t> payload,
                   std::size_t packetSize, bool endOfMessage, std::uint16_t spid,
                   std::uint8_t& packetId) {
    const std::size_t room = packetSize - packet::headerSize;
    std::size_t offset = 0;
    // The do-while makes an empty payload still produce one header-only packet.
    do {
        // With packetSize 4096, room is 4088, so a 10000-byte payload becomes packets of 4088,
        // 4088 and 1824 bytes. Only the last of these may carry end-of-message.
        std::size_t take = std::min(room, payload.size() - offset);
        bool last = offset + take == payload.size();
        auto length = static_cast<std::uint16_t>(take + packet::headerSize);
        std::uint8_t status = last && endOfMessage ? packet::statusEndOfMessage : 0;
        wire.insert(wire.end(),
                    {type, status, static_cast<std::uint8_t>(length >> 8),
                     static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(spid >> 8),
                     static_cast<std::uint8_t>(spid), packetId++, 0});
        wire.insert(wire.end(), payload.begin() + static_cast<std::ptrdiff_t>(offset),
                    payload.begin() + static_cast<std::ptrdiff_t>(offset + take));
        offset += take;
    } while (offset < payload.size());
}

} // namespace standin::tds
