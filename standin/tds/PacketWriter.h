#pragma once
// Collects one response's tokens and sends them as packets of the negotiated size. Full packets
// go out in batches, so a large result costs one send per batch, not one per row; before each
// send the client is checked for an attention.

#include <cstddef>
#include <cstdint>

#include "ByteWriter.h"
#include "Packet.h"
#include "Transport.h"

namespace standin::tds {

class PacketWriter {
public:
    PacketWriter(Transport& transport, std::size_t packetSize, std::uint16_t spid);

    void setPacketSize(std::size_t packetSize);
    std::size_t packetSize() const { return packetSize_; }

    // The tokens not sent yet; append to it.
    Bytes& payload() { return payload_; }

    // Sends the full packets held once enough is buffered. Returns false, sending nothing,
    // once the client has asked to cancel.
    bool flushIfFull();
    // Sends everything held; the last packet ends the message. Buffers a large response grew
    // are given back.
    void endMessage(std::uint8_t type = packet::tabularResult);
    // True once the client has asked to cancel (looks at the client when not seen yet).
    bool cancelRequested();
    void clearCancel() { cancelSeen_ = false; }

private:
    void sendPackets(std::size_t payloadBytes, bool endOfMessage, std::uint8_t type);

    Transport& transport_;
    std::size_t packetSize_;
    std::uint16_t spid_;
    std::uint8_t packetId_ = 1;
    bool cancelSeen_ = false;
    Bytes payload_;
    Bytes wire_;
};

} // namespace standin::tds
