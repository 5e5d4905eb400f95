/*
 * Reads the client's pre-login option table and writes the server's answer. Each table entry is an
 * id followed by a big-endian offset and length, and the table ends at 0xFF. Only the encryption
 * byte is kept from the request. The response lists the table first and the option data after it.
 */
#include "Prelogin.h"

#include "ByteReader.h"
#include "WireError.h"

namespace standin::tds {
namespace {

namespace option {
constexpr std::uint8_t version = 0;
constexpr std::uint8_t encryption = 1;
constexpr std::uint8_t instance = 2;
constexpr std::uint8_t threadId = 3;
constexpr std::uint8_t mars = 4;
constexpr std::uint8_t terminator = 0xFF;
} // namespace option

constexpr std::size_t maxOptions = 64;

} // namespace

PreloginRequest parsePrelogin(std::span<const std::uint8_t> payload) {
    PreloginRequest request;
    ByteReader table(payload);
    // Entries are read for n from 0 to 64, and a 66th non-terminator id makes the loop throw.
    for (std::size_t n = 0;; ++n) {
        if (n > maxOptions)
            throw WireError("pre-login: option table does not end");
        std::uint8_t id = table.u8();
        if (id == option::terminator)
            break;
        std::uint16_t offset = table.u16be();
        std::uint16_t length = table.u16be();
        // Offsets count from the start of the payload, which is also where the table begins.
        if (offset > payload.size() || length > payload.size() - offset)
            throw WireError("pre-login: option " + std::to_string(id) + " lies outside the packet");
        if (id == option::encryption) {
            if (length < 1)
                throw WireError("pre-login: empty encryption option");
            request.encryption = payload[offset];
        }
    }
    return request;
}

Bytes preloginResponse() {
    struct Option {
        std::uint8_t id;
        Bytes data;
    };
    const Option options[] = {
        {option::version, {16, 0, 0x0F, 0xA0, 0, 0}}, // 16.0.4000, subbuild 0
        {option::encryption, {encryption::notSupported}},
        {option::instance, {0}},
        {option::threadId, {}},
        {option::mars, {0}},
    };
    // Each entry takes 5 bytes, plus 1 for the terminator. With 5 options the table is 26 bytes,
    // so the data starts at offset 26.
    const std::size_t tableSize = std::size(options) * 5 + 1;
    Bytes out;
    Bytes data;
    for (const auto& o : options) {
        // The offsets come out as 26, 32, 33, 34 and 34. threadId has no data, so mars shares its
        // offset.
        std::size_t offset = tableSize + data.size();
        out.insert(out.end(),
                   {o.id, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset),
                    static_cast<std::uint8_t>(o.data.size() >> 8),
                    static_cast<std::uint8_t>(o.data.size())});
        data.insert(data.end(), o.data.begin(), o.data.end());
    }
    out.push_back(option::terminator);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace standin::tds
