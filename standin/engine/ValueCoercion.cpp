/*
 * Converts a value to the SQL type of a column. coerceValue picks a converter by the column's
 * type, and each converter rewrites the value in place into the form that type uses: an int64 for
 * integer types, a double for float and real, canonical decimal text, length-checked UTF-8 text, a
 * byte Blob, or fixed-format date and time text. On failure a converter returns a Message carrying
 * a SQL Server error number and wording. Null values pass through untouched. validUtf8,
 * codePointCount and utf16Length supply the text cleanup and length counts that the text
 * conversion relies on.
 */
#include "ValueCoercion.h"

#include "ColumnTypes.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace standin {
namespace {

// Only the error number and text vary; every other Message field is the same for all conversion
// errors.
Message conversionError(int number, std::string text) {
    return Message{number, 1, 16, std::move(text), {}, 1};
}

// Characters pass through unsigned char because std::isspace on a negative char is undefined.
std::string trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return std::string(text.substr(b, e - b));
}

// %.17g keeps enough digits to read the same double back: 0.1 gives "0.10000000000000001". A Blob
// or null gives an empty string.
std::string valueText(const Value& value) {
    if (auto s = std::get_if<std::string>(&value))
        return *s;
    if (auto i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (auto d = std::get_if<double>(&value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", *d);
        return buffer;
    }
    return {};
}

// A float is truncated toward zero: 2.7 gives 2 and -2.7 gives -2. The 9.2e18 bound keeps the cast
// inside the int64 range, and NaN fails because the comparison is false. Text is trimmed and must
// be wholly an integer: " 12 " converts, while "1.5" and "+5" fail with 245, since from_chars
// takes no plus sign. Any other alternative, such as a Blob, clashes with 206.
std::optional<Message> toInteger(const Column& column, Value& value) {
    std::int64_t result = 0;
    if (auto i = std::get_if<std::int64_t>(&value)) {
        result = *i;
    } else if (auto d = std::get_if<double>(&value)) {
        if (!(std::fabs(*d) < 9.2e18))
            return conversionError(8115, "Arithmetic overflow error converting float to data "
                                         "type " +
                                             typeName(column.type) + ".");
        result = std::int64_t(std::trunc(*d));
    } else if (auto s = std::get_if<std::string>(&value)) {
        std::string text = trimmed(*s);
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            return conversionError(245, "Conversion failed when converting the nvarchar value '" +
                                            *s + "' to data type " + typeName(column.type) + ".");
    } else {
        return conversionError(206, "Operand type clash: varbinary is incompatible with " +
                                        typeName(column.type));
    }
    std::int64_t low = std::numeric_limits<std::int64_t>::min();
    std::int64_t high = std::numeric_limits<std::int64_t>::max();
    // Only Int, SmallInt and TinyInt narrow the range. Bit folds every nonzero value to 1, so 5
    // and -3 both become 1 and never overflow. For TinyInt, 256 gives error 220 with "value =
    // 256".
    switch (column.type) {
    case SqlType::Int:
        low = INT32_MIN, high = INT32_MAX;
        break;
    case SqlType::SmallInt:
        low = INT16_MIN, high = INT16_MAX;
        break;
    case SqlType::TinyInt:
        low = 0, high = 255;
        break;
    case SqlType::Bit:
        result = result != 0;
        break;
    default:
        break;
    }
    if (result < low || result > high)
        return conversionError(220, "Arithmetic overflow error for data type " +
                                        typeName(column.type) +
                                        ", value = " + std::to_string(result) + ".");
    value = result;
    return std::nullopt;
}

// After the branches the value holds a double, since an existing double is taken as it is.
// from_chars accepts "inf" and "nan", so such text is converted here and then fails the finiteness
// check with 8115, not 8114. Real also rejects magnitudes above the float maximum, so 1e39 fails
// while Float accepts it.
std::optional<Message> toReal(const Column& column, Value& value) {
    if (auto i = std::get_if<std::int64_t>(&value)) {
        value = double(*i);
    } else if (auto s = std::get_if<std::string>(&value)) {
        std::string text = trimmed(*s);
        double d = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            return conversionError(8114, "Error converting data type nvarchar to " +
                                             typeName(column.type) + ".");
        value = d;
    } else if (std::holds_alternative<Blob>(value)) {
        return conversionError(206, "Operand type clash: varbinary is incompatible with " +
                                        typeName(column.type));
    }
    double d = std::get<double>(value);
    if (!std::isfinite(d) ||
        (column.type == SqlType::Real && std::fabs(d) > std::numeric_limits<float>::max()))
        return conversionError(8115, "Arithmetic overflow error converting expression to data "
                                     "type " +
                                         typeName(column.type) + ".");
    return std::nullopt;
}

// Decimal text with exactly `scale` decimals, rounded half away from zero.
std::optional<Message> toDecimal(const Column& column, Value& value) {
    std::string text;
    // A double is first printed at the column's scale, so printf rounds its binary value. The text
    // rounding below then finds no extra digits.
    if (auto d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d))
            return conversionError(8115, "Arithmetic overflow error converting float to data "
                                         "type numeric.");
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", column.scale, *d);
        text = buffer;
    } else if (std::holds_alternative<Blob>(value)) {
        return conversionError(206, "Operand type clash: varbinary is incompatible with numeric");
    } else {
        text = trimmed(valueText(value));
    }
    Message notNumeric = conversionError(8114, "Error converting data type nvarchar to numeric.");
    bool negative = false;
    std::size_t p = 0;
    if (p < text.size() && (text[p] == '-' || text[p] == '+'))
        negative = text[p++] == '-';
    std::string whole, fraction;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])))
        whole += text[p++];
    // "5." and ".5" are accepted; "." alone and "" fail the check below.
    if (p < text.size() && text[p] == '.')
        for (++p; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]));)
            fraction += text[p++];
    if (p != text.size() || (whole.empty() && fraction.empty()))
        return notNumeric;
    // All digits as one number, rounded at `scale` decimals.
    bool roundUp = fraction.size() > std::size_t(column.scale) && fraction[column.scale] >= '5';
    fraction.resize(column.scale, '0');
    std::string digits = whole + fraction;
    // The carry runs left through the nines. "9.995" at scale 2 gives "999", then "000", then
    // "1000", which is 10.00.
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    std::string intPart = digits.substr(0, digits.size() - column.scale);
    std::string fracPart = digits.substr(digits.size() - column.scale);
    intPart.erase(0, intPart.find_first_not_of('0'));
    // precision minus scale bounds the integer digits. At precision 5 and scale 2, "1234.5" has
    // four and fails with 8115.
    if (intPart.size() > std::size_t(column.precision - column.scale))
        return conversionError(8115, "Arithmetic overflow error converting nvarchar to data "
                                     "type numeric.");
    // A value that rounds to zero loses its sign: "-0.001" at scale 2 gives "0.00".
    bool zero = intPart.empty() && fracPart.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero ? "-" : "") + (intPart.empty() ? "0" : intPart);
    if (column.scale > 0)
        out += "." + fracPart;
    value = out;
    return std::nullopt;
}

struct DateTimeParts {
    // For text with only a time, these date defaults are what the calendar check below sees.
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::string fraction; // up to 7 digits
    bool hasDate = false, hasTime = false;
};

// Requires exactly `count` digits at `pos`, with no sign. It fails if they run past the end.
bool digitsAt(const std::string& s, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > s.size())
        return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Accepts "YYYY-MM-DD", that date followed by ' ' or 'T' and a time, or a time alone. A time is
// "hh:mm", optionally ":ss" and then "." with 1 to 7 digits. "2024-1-5" fails the date shape and
// then fails as a time.
std::optional<DateTimeParts> parseDateTime(const std::string& text) {
    DateTimeParts parts;
    std::size_t p = 0;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        if (!digitsAt(text, 0, 4, parts.year) || !digitsAt(text, 5, 2, parts.month) ||
            !digitsAt(text, 8, 2, parts.day))
            return std::nullopt;
        parts.hasDate = true;
        p = 10;
        if (p < text.size() && (text[p] == ' ' || text[p] == 'T'))
            ++p;
        else if (p < text.size())
            return std::nullopt;
    }
    if (p < text.size()) {
        // The size check keeps text[p + 2] in range before it is read.
        if (!digitsAt(text, p, 2, parts.hour) || p + 2 >= text.size() || text[p + 2] != ':' ||
            !digitsAt(text, p + 3, 2, parts.minute))
            return std::nullopt;
        p += 5;
        if (p < text.size() && text[p] == ':') {
            if (!digitsAt(text, p + 1, 2, parts.second))
                return std::nullopt;
            p += 3;
            if (p < text.size() && text[p] == '.') {
                for (++p; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]));)
                    parts.fraction += text[p++];
                if (parts.fraction.empty() || parts.fraction.size() > 7)
                    return std::nullopt;
            }
        }
        if (p != text.size())
            return std::nullopt;
        parts.hasTime = true;
    }
    if (!parts.hasDate && !parts.hasTime)
        return std::nullopt;
    static const int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 1900-02-29 is rejected and 2000-02-29 accepted. Seconds stop at 59.
    bool leap = (parts.year % 4 == 0 && parts.year % 100 != 0) || parts.year % 400 == 0;
    if (parts.year < 1 || parts.month < 1 || parts.month > 12 || parts.day < 1 ||
        parts.day > daysInMonth[parts.month - 1] + (parts.month == 2 && leap) || parts.hour > 23 ||
        parts.minute > 59 || parts.second > 59)
        return std::nullopt;
    return parts;
}

// Only strings convert; numbers fail with 241.
std::optional<Message> toDateTime(const Column& column, Value& value) {
    Message failed = conversionError(241, "Conversion failed when converting date and/or time "
                                          "from character string.");
    auto text = std::get_if<std::string>(&value);
    if (!text)
        return failed;
    auto parts = parseDateTime(trimmed(*text));
    if (!parts)
        return failed;
    char buffer[64];
    std::string fraction = parts->fraction;
    switch (column.type) {
    case SqlType::DateTime:
        // The fraction is padded or cut to 3 digits, not rounded: "2024-02-29T13:05" gives
        // "2024-02-29 13:05:00.000", and ".1239" gives ".123".
        if (!parts->hasDate || parts->year < 1753)
            return failed;
        fraction.resize(3, '0');
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%s", parts->year,
                      parts->month, parts->day, parts->hour, parts->minute, parts->second,
                      fraction.c_str());
        break;
    case SqlType::Date:
        if (!parts->hasDate)
            return failed;
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts->year, parts->month,
                      parts->day);
        break;
    // Time, and any other type reaching here, needs a time part, drops the date, and pads the
    // fraction to 7 digits.
    default:
        if (!parts->hasTime)
            return failed;
        fraction.resize(7, '0');
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%s", parts->hour, parts->minute,
                      parts->second, fraction.c_str());
        break;
    }
    value = std::string(buffer);
    return std::nullopt;
}

Message truncated() {
    return conversionError(8152, "String or binary data would be truncated.");
}

std::optional<Message> toText(const Column& column, Value& value) {
    // Blob bytes are taken as text, and validUtf8 then replaces invalid sequences.
    if (auto blob = std::get_if<Blob>(&value))
        value = std::string(blob->bytes.begin(), blob->bytes.end());
    std::string text = validUtf8(valueText(value));
    bool wide = column.type == SqlType::NChar || column.type == SqlType::NVarChar;
    // A length of 0 or less means no limit. N types count UTF-16 units, so a character above
    // U+FFFF counts as 2; the others count code points. Char and NChar are padded with spaces:
    // NChar(5) turns "ab" into "ab   ".
    if (column.length > 0) {
        std::size_t length = wide ? utf16Length(text) : codePointCount(text);
        if (length > std::size_t(column.length))
            return truncated();
        if (column.type == SqlType::Char || column.type == SqlType::NChar)
            text.append(std::size_t(column.length) - length, ' ');
    }
    value = std::move(text);
    return std::nullopt;
}

// Text keeps its raw bytes. A double clashes with 206.
std::optional<Message> toBinary(const Column& column, Value& value) {
    Blob blob;
    if (auto b = std::get_if<Blob>(&value)) {
        blob = std::move(*b);
    } else if (auto s = std::get_if<std::string>(&value)) {
        blob.bytes.assign(s->begin(), s->end());
    } else if (auto i = std::get_if<std::int64_t>(&value)) {
        // An integer always gives 8 bytes, so it fails against a length under 8: 1 becomes 00 00
        // 00 00 00 00 00 01.
        for (int shift = 56; shift >= 0; shift -= 8) // big-endian, as SQL Server casts
            blob.bytes.push_back(std::uint8_t(std::uint64_t(*i) >> shift));
    } else {
        return conversionError(206, "Operand type clash: float is incompatible with " +
                                        typeName(column.type));
    }
    if (column.length > 0) {
        if (blob.bytes.size() > std::size_t(column.length))
            return truncated();
        // Binary is zero-padded on the right: Binary(4) turns "ab" into 61 62 00 00.
        if (column.type == SqlType::Binary)
            blob.bytes.resize(std::size_t(column.length), 0);
    }
    value = std::move(blob);
    return std::nullopt;
}

} // namespace

std::optional<Message> coerceValue(const Column& column, Value& value) {
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    switch (column.type) {
    case SqlType::Int:
    case SqlType::SmallInt:
    case SqlType::TinyInt:
    case SqlType::Bit:
    case SqlType::BigInt:
        return toInteger(column, value);
    case SqlType::Float:
    case SqlType::Real:
        return toReal(column, value);
    case SqlType::Decimal:
        return toDecimal(column, value);
    case SqlType::Char:
    case SqlType::VarChar:
    case SqlType::NChar:
    case SqlType::NVarChar:
        return toText(column, value);
    case SqlType::Binary:
    case SqlType::VarBinary:
        return toBinary(column, value);
    case SqlType::DateTime:
    case SqlType::Date:
    case SqlType::Time:
        return toDateTime(column, value);
    }
    // A type not listed above leaves the value unchanged.
    return std::nullopt;
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
        // 4. A stray continuation byte or 0xF8 and above gives 0, which is invalid.
        std::size_t length = c < 0x80         ? 1
                             : (c >> 5) == 6  ? 2
                             : (c >> 4) == 14 ? 3
                             : (c >> 3) == 30 ? 4
                                              : 0;
        // A sequence cut off by the end of the text is invalid.
        bool good = length > 0 && i + length <= text.size();
        std::uint32_t cp = length == 1   ? c
                           : length == 2 ? c & 0x1f
                           : length == 3 ? c & 0x0f
                                         : c & 7;
        for (std::size_t k = 1; good && k < length; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            good = (cc & 0xc0) == 0x80;
            cp = cp << 6 | (cc & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        static const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (good && (cp < smallest[length] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff))
            good = false;
        if (good) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Counts every byte that is not a continuation byte. This is exact for valid UTF-8, which toText
// ensures by running validUtf8 first.
std::size_t codePointCount(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++count;
    return count;
}

// Lead bytes 0xF0 and above start 4-byte sequences. These are code points above U+FFFF, which
// UTF-16 stores as a surrogate pair, so they count 2: "a" followed by one such character gives 3.
std::size_t utf16Length(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8) {
        auto u = static_cast<unsigned char>(c);
        if ((u & 0xc0) != 0x80)
            count += u >= 0xf0 ? 2 : 1;
    }
    return count;
}

} // namespace standin
