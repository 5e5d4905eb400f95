/*
 * Converts the engine's Value variant into the forms wire columns need, and turns a DECIMAL
 * magnitude back into text. Strings are read with std::from_chars after dropping blanks and one
 * leading plus, and the whole text must parse. An exact integer parse is tried before falling back
 * to a real truncated toward zero. DECIMAL values are built as a 128-bit little-endian integer
 * equal to the value times 10^scale, using repeated multiply-by-ten, and decimalText undoes this
 * with repeated division. A value that cannot be converted gives std::nullopt.
 */
#include "ValueConvert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace standin::tds {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A number's text without its outer blanks and leading plus sign.
std::string_view numberText(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    return s;
}

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<double> parseReal(std::string_view s) {
    s = numberText(s);
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole text must parse: "1.5x" and an empty text fail, and so does "1e400", which
    // from_chars reports as out of range.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return d;
}

std::optional<std::int64_t> realToInteger(double d) {
    // The upper bound 2^63 is excluded and the lower bound -2^63 included, as int64 allows; 2.9
    // becomes 2 and -2.9 becomes -2.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(d); // toward zero, as a cast does
}

// Multiplies the little-endian magnitude by 10 and adds digit; false on overflow.
bool pushDigit(std::array<std::uint8_t, 16>& m, int digit) {
    unsigned carry = static_cast<unsigned>(digit);
    for (auto& byte : m) {
        unsigned v = byte * 10u + carry;
        byte = static_cast<std::uint8_t>(v);
        carry = v >> 8;
    }
    return carry == 0;
}

} // namespace

std::optional<std::int64_t> toInteger(const Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v))
        return *i;
    if (auto d = std::get_if<double>(&v))
        return realToInteger(*d);
    if (auto s = std::get_if<std::string>(&v)) {
        std::string_view t = numberText(*s);
        std::int64_t i = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
        if (ec == std::errc() && end == t.data() + t.size() && !t.empty())
            return i;
        // Text that is not an exact int64 is retried as a real: "12.7" gives 12 and "1e3" gives
        // 1000, while "9999999999999999999" gives nothing because 1e19 is past 2^63.
        if (auto d = parseReal(*s))
            return realToInteger(*d);
    }
    return std::nullopt;
}

std::optional<double> toReal(const Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&v))
        return *d;
    if (auto s = std::get_if<std::string>(&v))
        return parseReal(*s);
    return std::nullopt;
}

std::string_view toText(const Value& v, std::string& scratch) {
    // A string comes back as a view of v itself, so it lives only as long as v. Any other value is
    // written into scratch, which the next call with the same scratch overwrites. A Blob's bytes
    // are copied as they are, and any other alternative gives empty text.
    if (auto s = std::get_if<std::string>(&v))
        return *s;
    char buf[64];
    if (auto i = std::get_if<std::int64_t>(&v)) {
        auto r = std::to_chars(buf, buf + sizeof buf, *i);
        scratch.assign(buf, r.ptr);
    } else if (auto d = std::get_if<double>(&v)) {
        auto r = std::to_chars(buf, buf + sizeof buf, *d);
        scratch.assign(buf, r.ptr);
    } else if (auto b = std::get_if<Blob>(&v)) {
        scratch.assign(b->bytes.begin(), b->bytes.end());
    } else {
        scratch.clear();
    }
    return scratch;
}

std::optional<WireDecimal> toDecimal(const Value& v, int precision, int scale) {
    std::string text;
    if (auto i = std::get_if<std::int64_t>(&v)) {
        text = std::to_string(*i);
    } else if (auto d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d))
            return std::nullopt;
        char buf[400];
        // A double is printed with exactly scale decimals, so snprintf does the rounding and the
        // half-up step below never fires for it.
        std::snprintf(buf, sizeof buf, "%.*f", scale, *d);
        text = buf;
    } else if (auto s = std::get_if<std::string>(&v)) {
        text = trimmed(*s);
    } else {
        return std::nullopt;
    }
    std::string_view t = text;
    WireDecimal out;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        out.negative = t.front() == '-';
        t.remove_prefix(1);
    }
    std::size_t point = t.find('.');
    std::string_view whole = t.substr(0, point);
    std::string_view frac = point == std::string_view::npos ? "" : t.substr(point + 1);
    if (whole.empty() && frac.empty())
        return std::nullopt;
    if (!allDigits(whole) || !allDigits(frac))
        return std::nullopt;
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    // Leading zeros are dropped first so that only significant integer digits count against
    // precision - scale: "007.5" fits DECIMAL(3,1).
    if (static_cast<int>(whole.size()) > precision - scale)
        return std::nullopt;
    for (char c : whole)
        pushDigit(out.magnitude, c - '0');
    for (int k = 0; k < scale; ++k)
        pushDigit(out.magnitude, k < static_cast<int>(frac.size()) ? frac[k] - '0' : 0);
    // round half away from zero on the first dropped digit
    if (static_cast<int>(frac.size()) > scale && frac[scale] >= '5') {
        unsigned carry = 1;
        for (auto& byte : out.magnitude) {
            unsigned sum = byte + carry;
            byte = static_cast<std::uint8_t>(sum);
            carry = sum >> 8;
        }
    }
    bool zero = true;
    for (auto byte : out.magnitude)
        zero = zero && byte == 0;
    // A value that rounds or truncates to zero, such as "-0.004" at scale 2, is sent as positive
    // zero.
    if (zero)
        out.negative = false;
    return out;
}

std::string decimalText(bool negative, const std::uint8_t* magnitudeLe, std::size_t bytes,
                        int scale) {
    std::array<std::uint8_t, 16> m{};
    for (std::size_t k = 0; k < bytes && k < m.size(); ++k)
        m[k] = magnitudeLe[k];
    std::string digits;
    bool zero = false;
    // Each pass divides the whole number by ten from its most significant byte and puts the
    // remainder in front, so digits come out lowest first. The loop runs at least once, so zero
    // gives "0".
    while (!zero) { // divide by 10 until nothing is left
        unsigned rem = 0;
        zero = true;
        for (std::size_t k = m.size(); k-- > 0;) {
            unsigned cur = rem << 8 | m[k];
            m[k] = static_cast<std::uint8_t>(cur / 10);
            rem = cur % 10;
            zero = zero && m[k] == 0;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + rem));
    }
    // Padding until there are more digits than scale leaves a zero before the point: magnitude 5
    // at scale 2 becomes "005" and then "0.05", and 1250 becomes "12.50".
    while (static_cast<int>(digits.size()) <= scale)
        digits.insert(digits.begin(), '0');
    if (scale > 0)
        digits.insert(digits.end() - scale, '.');
    if (negative && digits.find_first_not_of("0.") != std::string::npos)
        digits.insert(digits.begin(), '-');
    return digits;
}

} // namespace standin::tds
