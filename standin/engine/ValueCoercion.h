#pragma once
// Brings a stored value into the shape its column's type promises the wire layer:
//   Int/SmallInt/TinyInt/Bit/BigInt: an integer in the type's range (BIT: 0 or 1);
//   Float/Real: a double;
//   Decimal: text "[-]digits[.digits]" with exactly `scale` decimals, within `precision`;
//   Char/VarChar/NChar/NVarChar: valid UTF-8 text within the length (CHAR/NCHAR blank-padded);
//   Binary/VarBinary: bytes within the length (BINARY zero-padded);
//   DateTime: "YYYY-MM-DD HH:MM:SS.fff"; Date: "YYYY-MM-DD"; Time: "HH:MM:SS.fffffff";
//   NULL stays NULL in every type.
// A value that does not fit gives SQL Server's conversion or truncation error instead.

#include "Engine.h"

#include <optional>

namespace standin {

std::optional<Message> coerceValue(const Column& column, Value& value);

// Characters the way a column length counts them: UTF-16 units for wide text, code points for
// 8-bit text.
std::size_t utf16Length(std::string_view utf8);
std::size_t codePointCount(std::string_view utf8);
// Invalid UTF-8 sequences become U+FFFD.
std::string validUtf8(std::string_view text);

} // namespace standin
