#include "PacketWriter.h"

#include <algorithm>

namespace standin::tds {
namespace {
// How many full packets are gathered before one send.
constexpr std::size_t packetsPerSend = 8;
// What the buffers may keep between responses: a few batches of the largest packets.
constexpr std::size_t keptBufferBytes = 4 * packetsPerSend * (packet::maxSize + 1);
} // namespace

PacketWriter::PacketWriter(Transport& transport, std::size_t packetSize, std::uint16_t spid)
    : transport_(transport), packetSize_(packetSize), spid_(spid) {}

void PacketWriter::setPacketSize(std::size_t packetSize) {
    packetSize_ = std::clamp(packetSize, packet::minSize, packet::maxSize);
}

bool PacketWriter::flushIfFull() {
    const std::size_t room = packetSize_ - packet::headerSize;
    if (payload_.size() < packetsPerSend * room)
        return !cancelSeen_;
    if (cancelRequested())
        return false;
    // keep the tail back, so the message never ends with an empty packet
    std::size_t full = (payload_.size() - 1) / room * room;
    sendPackets(full, false, packet::tabularResult);
    payload_.erase(payload_.begin(), payload_.begin() + static_cast<std::ptrdiff_t>(full));
    return true;
}

bool PacketWriter::cancelRequested() {
    if (!cancelSeen_ && transport_.cancelRequested())
        cancelSeen_ = true;
    return cancelSeen_;
}

void PacketWriter::endMessage(std::uint8_t type) {
    sendPackets(payload_.size(), true, type);
    payload_.clear();
    if (payload_.capacity() + wire_.capacity() > keptBufferBytes) {
        Bytes().swap(payload_);
        Bytes().swap(wire_);
    }
}

void PacketWriter::sendPackets(std::size_t payloadBytes, bool endOfMessage, std::uint8_t type) {
    wire_.clear();
    appendPackets(wire_, type, std::span(payload_).first(payloadBytes), packetSize_, endOfMessage,
                  spid_, packetId_);
    transport_.send(wire_);
}

} // namespace standin::tds
