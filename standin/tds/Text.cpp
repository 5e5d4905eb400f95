/*
 * Converts text between UTF-8 and the two wire encodings, UTF-16LE and code page 1252. Malformed
 * or unmappable input becomes U+FFFD when decoding to UTF-8, or '?' when encoding to 1252.
 * Encoding reads each code point through nextCodePoint, which checks the UTF-8 sequence, and
 * appendEncoded hands it to a per-encoding put function. Decoding builds its UTF-8 output with
 * appendUtf8.
 */
#include "Text.h"

#include "ByteWriter.h"

#include <array>

namespace standin::tds {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point at text[i], moving i past it.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // Lead 0xC2..0xDF takes 1 continuation byte, 0xE0..0xEF takes 2 and 0xF0..0xF4 takes 3.
    // 0x80..0xC1 and anything above 0xF4 are rejected.
    int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    // Also rejects a sequence cut off by the end of the text.
    if (extra < 0 || lead > 0xF4 || i + extra >= text.size()) {
        ++i;
        return replacement;
    }
    // Keeps the lead's payload bits: 5 for one extra byte, 4 for two, 3 for three. Example: C3 A9
    // gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            // Skips only the bytes already checked, so the bad byte is decoded next as a sequence
            // start of its own.
            i += k;
            return replacement;
        }
        cp = cp << 6 | (c & 0x3F);
    }
    i += extra + 1;
    static constexpr std::array<char32_t, 4> least{0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms such as E0 80 80, which decodes to 0, below 0x800. Also rejects
    // values past 0x10FFFF and surrogate values.
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return replacement;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code page 1252's characters 0x80..0x9F (0 where the code page has none).
constexpr std::array<char16_t, 32> cp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code page 1252 byte of a code point, '?' where the code page has none.
std::uint8_t cp1252Byte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<std::uint8_t>(cp);
    for (std::size_t k = 0; k < cp1252High.size(); ++k)
        if (cp1252High[k] == cp)
            return static_cast<std::uint8_t>(0x80 + k);
    return '?';
}

// Appends each code point of the UTF-8 text with put; returns the number of bytes appended.
template <typename Put>
std::size_t appendEncoded(std::vector<std::uint8_t>& out, std::string_view utf8, Put put) {
    std::size_t start = out.size();
    for (std::size_t i = 0; i < utf8.size();)
        put(out, nextCodePoint(utf8, i));
    return out.size() - start;
}

} // namespace

std::string utf16leToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() / 2);
    // An odd trailing byte is dropped.
    std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t k) -> char16_t {
        return static_cast<char16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    };
    for (std::size_t k = 0; k < units; ++k) {
        char16_t u = unit(k);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
                   unit(k + 1) <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
            ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, replacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::size_t appendUtf16le(std::vector<std::uint8_t>& out, std::string_view utf8) {
    return appendEncoded(out, utf8, [](std::vector<std::uint8_t>& bytes, char32_t cp) {
        // Example: 0x1F600 gives v = 0xF600, so the pair is D83D then DE00.
        if (cp >= 0x10000) { // a surrogate pair
            char32_t v = cp - 0x10000;
            putU16(bytes, static_cast<std::uint16_t>(0xD800 + (v >> 10)));
            putU16(bytes, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            putU16(bytes, static_cast<std::uint16_t>(cp));
        }
    });
}

std::vector<std::uint8_t> toUtf16le(std::string_view utf8) {
    std::vector<std::uint8_t> out;
    // An upper bound: no UTF-8 byte yields more than two UTF-16LE bytes.
    out.reserve(utf8.size() * 2);
    appendUtf16le(out, utf8);
    return out;
}

// end must be at least 2. True when the unit ending at end is a high surrogate, so cutting there
// would split a pair.
bool opensSurrogatePair(std::span<const std::uint8_t> utf16le, std::size_t end) {
    char16_t unit = static_cast<char16_t>(utf16le[end - 2] | utf16le[end - 1] << 8);
    return unit >= 0xD800 && unit <= 0xDBFF;
}

std::size_t appendCp1252(std::vector<std::uint8_t>& out, std::string_view utf8) {
    return appendEncoded(out, utf8, [](std::vector<std::uint8_t>& bytes, char32_t cp) {
        bytes.push_back(cp1252Byte(cp));
    });
}

std::string cp1252ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (b < 0x80)
            out += static_cast<char>(b);
        else if (b < 0xA0)
            appendUtf8(out, cp1252High[b - 0x80] ? cp1252High[b - 0x80] : replacement);
        else
            appendUtf8(out, b);
    }
    return out;
}

} // namespace standin::tds
