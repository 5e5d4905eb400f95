/*
 * Parses the date and time text the engine produces into a CivilDateTime, and converts between
 * calendar dates and day counts from 1970-01-01 for the wire. A small Scanner walks the text one
 * character at a time, and readDate and readTime build on it, each rejecting impossible values.
 * parseDateTime picks date or time from the shape of the text and requires that nothing is left
 * over. civilFromDays is the inverse of daysFromCivil, and formatDateTime uses it to write values
 * back as text.
 */
#include "DateTimeText.h"

#include <cctype>
#include <cstdio>

namespace standin::tds {
namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ == text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    bool accept(char c) {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    // Exactly `digits` digits when digits > 0; 1..9 digits when 0 (their count in *count).
    std::optional<std::int64_t> number(int digits, int* count = nullptr) {
        std::int64_t v = 0;
        int n = 0;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek())) &&
               (digits == 0 ? n < 9 : n < digits)) {
            v = v * 10 + (text_[pos_++] - '0');
            ++n;
        }
        if (n == 0 || (digits > 0 && n != digits))
            return std::nullopt;
        // The extra digits are cut off, not rounded: ".1234567899" keeps 123456789.
        while (digits == 0 && !atEnd() && std::isdigit(static_cast<unsigned char>(peek())))
            ++pos_; // digits past nanoseconds are dropped
        if (count)
            *count = n;
        return v;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool leapYear(int y) {
    // 2000 is a leap year and 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

bool readDate(Scanner& s, CivilDateTime& out) {
    auto y = s.number(4);
    if (!y || !s.accept('-'))
        return false;
    auto m = s.number(2);
    if (!m || !s.accept('-'))
        return false;
    auto d = s.number(2);
    // The month is checked before daysInMonth is called, and the || stops at the first failure, so
    // days[m - 1] is never read out of range. Year 0000 is also refused.
    if (!d || *y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > daysInMonth(int(*y), int(*m)))
        return false;
    out.hasDate = true;
    out.year = int(*y);
    out.month = int(*m);
    out.day = int(*d);
    return true;
}

bool readTime(Scanner& s, CivilDateTime& out) {
    auto h = s.number(2);
    if (!h || !s.accept(':'))
        return false;
    auto mi = s.number(2);
    if (!mi)
        return false;
    std::int64_t sec = 0, nanos = 0;
    if (s.accept(':')) {
        auto se = s.number(2);
        if (!se)
            return false;
        sec = *se;
        if (s.accept('.')) {
            int digits = 0;
            auto frac = s.number(0, &digits);
            if (!frac)
                return false;
            nanos = *frac;
            // The fraction is scaled up to nanoseconds. For "13:45:09.123" the fraction is 123
            // with 3 digits, so it becomes 123000000 and nanosOfDay is 49509 * 10^9 + 123000000.
            for (int k = digits; k < 9; ++k)
                nanos *= 10;
        }
    }
    // Hour 24 and second 60 are refused. Seconds are optional, so "13:45" gives 13:45:00.
    if (*h > 23 || *mi > 59 || sec > 59)
        return false;
    out.hasTime = true;
    out.nanosOfDay = ((*h * 60 + *mi) * 60 + sec) * 1'000'000'000 + nanos;
    return true;
}

} // namespace

std::optional<CivilDateTime> parseDateTime(std::string_view text) {
    // Spaces are trimmed first, so "2024-01-02 " does not accept a space separator that has no
    // time after it.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    CivilDateTime out;
    // "13:45" has ':' at index 2, while "2024-01-02" has a digit there. A date may stand alone or
    // be followed by a time.
    bool timeOnly = text.size() >= 3 && text[2] == ':';
    Scanner s(text);
    if (timeOnly) {
        if (!readTime(s, out))
            return std::nullopt;
    } else {
        if (!readDate(s, out))
            return std::nullopt;
        if ((s.accept(' ') || s.accept('T')) && !readTime(s, out))
            return std::nullopt;
    }
    if (!s.atEnd())
        return std::nullopt;
    return out;
}

std::int64_t daysFromCivil(int year, int month, int day) {
    // after H. Hinnant's days_from_civil
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    // A worked case: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 +
    // 135080 - 719468 = 0.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace standin::tds

namespace standin::tds {

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    // civilFromDays(0) gives back 1970-01-01.
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

std::string formatDateTime(bool withDate, std::int64_t daysSince1970, bool withTime,
                           std::int64_t nanosOfDay, int fractionDigits) {
    char buf[64];
    std::string out;
    if (withDate) {
        int y, m, d;
        civilFromDays(daysSince1970, y, m, d);
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        out += buf;
    }
    if (withTime) {
        if (withDate)
            out += ' ';
        std::int64_t secs = nanosOfDay / 1'000'000'000;
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(secs / 3600), int(secs / 60 % 60),
                      int(secs % 60));
        out += buf;
        // Anything above 9 digits is clamped to 9, and 0 or less gives no fraction.
        if (fractionDigits > 9)
            fractionDigits = 9;
        if (fractionDigits > 0) {
            std::snprintf(buf, sizeof buf, ".%09lld",
                          static_cast<long long>(nanosOfDay % 1'000'000'000));
            // All nine digits are printed, and only the first fractionDigits of them are kept.
            // With 123456789 ns and 3 digits the result is ".123", which truncates rather than
            // rounds.
            out.append(buf, 1 + static_cast<std::size_t>(fractionDigits));
        }
    }
    return out;
}

} // namespace standin::tds
