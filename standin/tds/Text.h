#pragma once
// Text conversions between the engine (UTF-8) and the wire (UTF-16LE, code page 1252).
// Ill-formed input never fails: it becomes U+FFFD (or '?' in code page 1252).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace standin::tds {

std::string utf16leToUtf8(std::span<const std::uint8_t> bytes);
// Appends the UTF-16LE form of text; returns the number of bytes appended.
std::size_t appendUtf16le(std::vector<std::uint8_t>& out, std::string_view utf8);
std::vector<std::uint8_t> toUtf16le(std::string_view utf8);
// Whether the UTF-16LE unit ending at byte `end` opens a surrogate pair: a cut there halves it.
bool opensSurrogatePair(std::span<const std::uint8_t> utf16le, std::size_t end);

// Appends the code page 1252 form of text ('?' for characters it lacks); returns bytes appended.
std::size_t appendCp1252(std::vector<std::uint8_t>& out, std::string_view utf8);
std::string cp1252ToUtf8(std::span<const std::uint8_t> bytes);

} // namespace standin::tds
