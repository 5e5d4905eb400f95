#pragma once
// Little-endian appends to a byte buffer, and the length-prefixed text fields of the protocol.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace standin::tds {

using Bytes = std::vector<std::uint8_t>;

inline void putU8(Bytes& out, std::uint8_t v) {
    out.push_back(v);
}
inline void putU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void putU32(Bytes& out, std::uint32_t v) {
    putU16(out, static_cast<std::uint16_t>(v));
    putU16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void putU64(Bytes& out, std::uint64_t v) {
    putU32(out, static_cast<std::uint32_t>(v));
    putU32(out, static_cast<std::uint32_t>(v >> 32));
}
inline void putBytes(Bytes& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void patchU16(Bytes& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// UTF-16 text preceded by its length in characters: one byte (B_VARCHAR) or two (US_VARCHAR).
// Text longer than the prefix can count is cut at the limit.
void putBVarChar(Bytes& out, std::string_view utf8);
void putUsVarChar(Bytes& out, std::string_view utf8);

} // namespace standin::tds
