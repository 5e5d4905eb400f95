#pragma once
// Dates and times as the engine hands them over ("2024-01-02 13:45:09.123", "2024-01-02",
// "13:45:09.1234567"), and the day counts the wire wants.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin::tds {

struct CivilDateTime {
    bool hasDate = false;
    int year = 1900, month = 1, day = 1;
    bool hasTime = false;
    std::int64_t nanosOfDay = 0;
};

// Accepts "YYYY-MM-DD", "hh:mm[:ss[.fffffffff]]" and the two joined by a space or 'T'.
// Gives nothing for anything else, including impossible dates and times.
std::optional<CivilDateTime> parseDateTime(std::string_view text);

// Days from 1970-01-01 to the given proleptic Gregorian date.
std::int64_t daysFromCivil(int year, int month, int day);

} // namespace standin::tds

namespace standin::tds {

// The date of a day count from 1970-01-01.
void civilFromDays(std::int64_t days, int& year, int& month, int& day);
// "YYYY-MM-DD", "hh:mm:ss[.f...]" or both joined by a space; fractionDigits 0..9.
std::string formatDateTime(bool withDate, std::int64_t daysSince1970, bool withTime,
                           std::int64_t nanosOfDay, int fractionDigits);

} // namespace standin::tds
