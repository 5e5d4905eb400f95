#pragma once
// Turns an engine value into what a column of a given wire type needs. SQLite keeps any value in
// any column, so every conversion may fail; a value that cannot be converted gives nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"

namespace standin::tds {

std::optional<std::int64_t> toInteger(const Value& v);
std::optional<double> toReal(const Value& v);
// The value as text; `scratch` holds the text when it is not the value's own.
std::string_view toText(const Value& v, std::string& scratch);

// A DECIMAL(precision, scale) value as the wire carries it: sign and a little-endian magnitude
// of the value times 10^scale. Nothing when the value has more integer digits than fit.
struct WireDecimal {
    bool negative = false;
    std::array<std::uint8_t, 16> magnitude{};
};
std::optional<WireDecimal> toDecimal(const Value& v, int precision, int scale);
// The inverse, for parameters: "-12.50".
std::string decimalText(bool negative, const std::uint8_t* magnitudeLe, std::size_t bytes,
                        int scale);

} // namespace standin::tds
