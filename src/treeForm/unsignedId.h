#pragma once
// Node ids arrive as column texts; the tree and the unifier table need them as numbers.

#include <QString>
#include <cstdint>
#include <optional>

namespace treeFormCore {

// The number a text of plain decimal digits denotes (leading zeros allowed), when it fits in
// 32 bits; nothing for any other text: empty, a sign, blanks, letters, or too large.
std::optional<std::uint32_t> parseUnsigned32(const QString& text);

// As parseUnsigned32, but raises "Not an unsigned 32-bit number" (named value "text") where
// that gives nothing.
std::uint32_t toUnsigned32(const QString& text);

} // namespace treeFormCore
