#pragma once
// Bounded reading of a received message. Every read checks the remaining length first and
// throws WireError instead of reading past the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace standin::tds {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }

    std::uint8_t u8();
    std::uint16_t u16le();
    std::uint16_t u16be();
    std::uint32_t u32le();
    std::uint64_t u64le();
    std::span<const std::uint8_t> bytes(std::size_t count);
    void skip(std::size_t count) { (void)bytes(count); }
    // UTF-16LE text of `chars` characters, returned as UTF-8.
    std::string utf16(std::size_t chars);
    // A sub-reader over the next `count` bytes; this reader moves past them.
    ByteReader sub(std::size_t count) { return ByteReader(bytes(count)); }

private:
    void need(std::size_t count) const;

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

} // namespace standin::tds
