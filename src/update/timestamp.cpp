/*
 * Converts between RFC 3339 text and milliseconds since the epoch with integer arithmetic alone.
 * Parsing moves one position through the text with small readers that advance it only on success,
 * checks the ranges, then counts days and subtracts the offset. Formatting splits the instant into
 * a day and the time within it, and reverses the day count. Divisions that may meet a negative
 * value round down, so instants before 1970 land in the right day.
 */
#include "update/timestamp.h"

namespace update {

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table.
int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Reads exactly `count` decimal digits at `position`.
std::optional<int> digits(std::string_view text, std::size_t& position, std::size_t count) {
    if (position + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    position += count;
    return value;
}

bool expect(std::string_view text, std::size_t& position, char wanted) {
    if (position >= text.size() || text[position] != wanted) return false;
    ++position;
    return true;
}

bool expectEither(std::string_view text, std::size_t& position, char upper, char lower) {
    if (position >= text.size() || (text[position] != upper && text[position] != lower)) {
        return false;
    }
    ++position;
    return true;
}

// Floor division, for instants before the epoch.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    // C++ division truncates toward zero: -1 / 1000 is 0 with remainder -1, so one is taken off to
    // give -1. The divisor must be positive.
    if (value % divisor != 0 && value < 0) --quotient;
    return quotient;
}

// Digits come out lowest first and are then appended in reverse. The value must not be negative;
// zero still yields one digit, and a value wider than `width` is not cut.
void appendPadded(std::string& out, std::int64_t value, int width) {
    char buffer[20];
    int length = 0;
    do {
        buffer[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = length; i < width; ++i) out.push_back('0');
    while (length > 0) out.push_back(buffer[--length]);
}

}  // namespace

std::int64_t daysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil: years counted from March, so the leap day ends a year.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = floorDivide(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
    // The fraction gives the days before a month in a year from March: 0 for March, 31 for April,
    // 61 for May.
    const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and the day of the era
    // 135080, together 719468, so the result is 0.
    return era * 146097 + dayOfEra - 719468;
}

std::optional<std::int64_t> parseTimestamp(std::string_view text) {
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || !expect(text, at, '-')) return std::nullopt;
    const auto month = digits(text, at, 2);
    if (!month || !expect(text, at, '-')) return std::nullopt;
    const auto day = digits(text, at, 2);
    if (!day || !expectEither(text, at, 'T', 't')) return std::nullopt;
    const auto hour = digits(text, at, 2);
    if (!hour || !expect(text, at, ':')) return std::nullopt;
    const auto minute = digits(text, at, 2);
    if (!minute || !expect(text, at, ':')) return std::nullopt;
    const auto second = digits(text, at, 2);
    if (!second) return std::nullopt;
    // The month is checked before daysInMonth uses it as an index.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    int milliseconds = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits past the third are consumed but dropped: ".1239" gives 123.
            if (at - first < 3) milliseconds = milliseconds * 10 + (text[at] - '0');
            ++at;
        }
        if (at == first) return std::nullopt;
        // Scales a short fraction up: ".5" was read as 5 and becomes 500.
        for (std::size_t read = at - first; read < 3; ++read) milliseconds *= 10;
    }
    int offsetMinutes = 0;
    if (expectEither(text, at, 'Z', 'z')) {
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at] == '-' ? -1 : 1;
        ++at;
        const auto offsetHour = digits(text, at, 2);
        if (!offsetHour || !expect(text, at, ':')) return std::nullopt;
        const auto offsetMinute = digits(text, at, 2);
        if (!offsetMinute || *offsetHour > 23 || *offsetMinute > 59) return std::nullopt;
        offsetMinutes = sign * (*offsetHour * 60 + *offsetMinute);
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    const int wholeSecond = *second == 60 ? 59 : *second;
    // Local time ahead of UTC has a positive offset, so it is subtracted: 01:51:20+01:00 is
    // 00:51:20 UTC.
    const std::int64_t seconds = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 +
                                 *minute * 60 + wholeSecond - offsetMinutes * 60;
    return seconds * 1000 + milliseconds;
}

std::int64_t secondsOf(std::int64_t milliseconds) { return floorDivide(milliseconds, 1000); }

std::string formatTimestamp(std::int64_t milliseconds) {
    const std::int64_t days = floorDivide(milliseconds, 86400000);
    // Stays within 0 to 86399999: for -1 the day is -1 and this is 86399999, the last millisecond
    // of 1969.
    const std::int64_t withinDay = milliseconds - days * 86400000;
    // Howard Hinnant's civil_from_days.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDivide(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    // Leap days are taken out before dividing by 365. Day 1460 is the leap day that ends year 3:
    // (1460 - 1) / 365 is 3, where a plain division would give 4.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of daysFromCivil: day 30 gives 0 (March), day 31 gives 1 (April).
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    std::string out;
    out.reserve(24);
    appendPadded(out, year, 4);
    out.push_back('-');
    appendPadded(out, month, 2);
    out.push_back('-');
    appendPadded(out, day, 2);
    out.push_back('T');
    appendPadded(out, withinDay / 3600000, 2);
    out.push_back(':');
    appendPadded(out, withinDay / 60000 % 60, 2);
    out.push_back(':');
    appendPadded(out, withinDay / 1000 % 60, 2);
    out.push_back('.');
    appendPadded(out, withinDay % 1000, 3);
    out.push_back('Z');
    return out;
}

}  // namespace update
