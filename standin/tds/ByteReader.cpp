/*
 * Reads little-endian integers, one big-endian field and UTF-16 text from a span, advancing pos_.
 * Every read goes through need(), which throws WireError naming the wanted count, the offset and
 * what is left. Wider integers are built from two narrower reads, so their bounds are checked in
 * halves.
 */
#include "ByteReader.h"

#include "Text.h"
#include "WireError.h"

namespace standin::tds {

void ByteReader::need(std::size_t count) const {
    if (count > remaining())
        throw WireError("message too short: " + std::to_string(count) + " bytes wanted at offset " +
                        std::to_string(pos_) + ", " + std::to_string(remaining()) + " left");
}

std::uint8_t ByteReader::u8() {
    need(1);
    return data_[pos_++];
}

std::uint16_t ByteReader::u16le() {
    need(2);
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
}

std::uint16_t ByteReader::u16be() {
    need(2);
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::u32le() {
    std::uint32_t low = u16le();
    return low | static_cast<std::uint32_t>(u16le()) << 16;
}

std::uint64_t ByteReader::u64le() {
    std::uint64_t low = u32le();
    return low | static_cast<std::uint64_t>(u32le()) << 32;
}

std::span<const std::uint8_t> ByteReader::bytes(std::size_t count) {
    need(count);
    auto out = data_.subspan(pos_, count);
    pos_ += count;
    return out;
}

std::string ByteReader::utf16(std::size_t chars) {
    // Example: with 10 bytes left, at most 5 characters fit, so a request for 6 throws before any
    // byte is consumed.
    if (chars > remaining() / 2) // checked before doubling, which could overflow
        throw WireError("message too short: " + std::to_string(chars) +
                        " characters wanted at offset " + std::to_string(pos_));
    return utf16leToUtf8(bytes(chars * 2));
}

} // namespace standin::tds
