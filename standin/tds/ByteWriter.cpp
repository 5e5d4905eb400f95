/*
 * Encodes B_VARCHAR and US_VARCHAR fields: a placeholder for the count, then the text as UTF-16LE,
 * then the count filled in little-endian.
 */
#include "ByteWriter.h"

#include "Text.h"

namespace standin::tds {
namespace {

// Writes a character-count prefix of `prefixBytes` bytes, then the text, cut so the count fits.
void putCountedText(Bytes& out, std::string_view utf8, int prefixBytes, std::size_t maxChars) {
    std::size_t prefixAt = out.size();
    out.resize(out.size() + prefixBytes);
    std::size_t textAt = out.size();
    std::size_t bytes = appendUtf16le(out, utf8);
    std::size_t chars = bytes / 2;
    // Example: 300 UTF-16 units in a B_VARCHAR are cut to 255, or to 254 when the cut at 255 would
    // split a surrogate pair.
    if (chars > maxChars) {
        chars = maxChars;
        if (opensSurrogatePair(out, textAt + 2 * chars))
            --chars;
        out.resize(textAt + 2 * chars);
    }
    out[prefixAt] = static_cast<std::uint8_t>(chars);
    if (prefixBytes == 2)
        out[prefixAt + 1] = static_cast<std::uint8_t>(chars >> 8);
}

} // namespace

void putBVarChar(Bytes& out, std::string_view utf8) {
    putCountedText(out, utf8, 1, 0xFF);
}
void putUsVarChar(Bytes& out, std::string_view utf8) {
    putCountedText(out, utf8, 2, 0xFFFF);
}

} // namespace standin::tds
