#include "platform/timestamp.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

namespace chrono = std::chrono;

constexpr std::int64_t daysSinceEpoch(const chrono::year_month_day& date) {
    return chrono::sys_days(date).time_since_epoch().count();
}

// A header bound that disagrees with the calendar stops the build; the upper one is a millisecond
// before year 10000.
static_assert(daysSinceEpoch(chrono::year(0) / 1 / 1) * 86400000 == earliestTimestamp);
static_assert(daysSinceEpoch(chrono::year(10000) / 1 / 1) * 86400000 - 1 == latestTimestamp);

// The `count` digits at `at`, which lie within the text, as a number; -1 when one is no digit.
int number(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const int digit = text[i] - '0';
        if (digit < 0 || digit > 9) return -1;
        value = value * 10 + digit;
    }
    return value;
}

// Takes values of zero or more. Digits come out lowest first and are written back in reverse: 7 at
// width 3 gives "007".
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

std::optional<std::int64_t> parseTimestamp(std::string_view text) {
    // The date and the time of day stand at fixed places: "2026-12-22T00:51:20".
    constexpr std::size_t timeOfDayEnds = 19;
    if (text.size() < timeOfDayEnds || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const int year = number(text, 0, 4);
    const int month = number(text, 5, 2);
    const int day = number(text, 8, 2);
    const int hour = number(text, 11, 2);
    const int minute = number(text, 14, 2);
    const int second = number(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) {
        return std::nullopt;
    }
    const chrono::year_month_day date(chrono::year(year),
                                      chrono::month(static_cast<unsigned>(month)),
                                      chrono::day(static_cast<unsigned>(day)));
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    std::size_t at = timeOfDayEnds;
    int milliseconds = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (at - first < 3) milliseconds = milliseconds * 10 + (text[at] - '0');
            ++at;
        }
        if (at == first) return std::nullopt;
        for (std::size_t read = at - first; read < 3; ++read) milliseconds *= 10;
    }
    // Then "Z", or an offset such as "+01:00", whose parts stand at fixed places after its sign.
    int offsetMinutes = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        constexpr std::size_t offsetSize = 6;
        if (text.size() - at < offsetSize || text[at + 3] != ':') return std::nullopt;
        const int offsetHour = number(text, at + 1, 2);
        const int offsetMinute = number(text, at + 4, 2);
        if (offsetHour < 0 || offsetMinute < 0 || offsetHour > 23 || offsetMinute > 59) {
            return std::nullopt;
        }
        offsetMinutes = (text[at] == '-' ? -1 : 1) * (offsetHour * 60 + offsetMinute);
        at += offsetSize;
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    const int wholeSecond = second == 60 ? 59 : second;
    const std::int64_t seconds = daysSinceEpoch(date) * 86400 + std::int64_t{hour} * 3600 +
                                 std::int64_t{minute} * 60 + wholeSecond -
                                 std::int64_t{offsetMinutes} * 60;
    return seconds * 1000 + milliseconds;
}

std::string formatTimestamp(std::int64_t milliseconds) {
    const chrono::milliseconds instant(
        std::clamp(milliseconds, earliestTimestamp, latestTimestamp));
    // Rounds down, not toward zero, so withinDay is never negative: -1 is day -1 and 86399999, or
    // 1969-12-31T23:59:59.999Z.
    const auto day = chrono::floor<chrono::days>(instant);
    const std::int64_t withinDay = (instant - day).count();
    const chrono::year_month_day date{chrono::sys_days(day)};

    std::string out;
    out.reserve(24);
    appendPadded(out, static_cast<int>(date.year()), 4);
    out.push_back('-');
    appendPadded(out, static_cast<unsigned>(date.month()), 2);
    out.push_back('-');
    appendPadded(out, static_cast<unsigned>(date.day()), 2);
    out.push_back('T');
    appendPadded(out, withinDay / 3600000, 2);
    out.push_back(':');
    // For 3080123 within the day: 51 here, then 20 and 123, after an hour of 00.
    appendPadded(out, withinDay / 60000 % 60, 2);
    out.push_back(':');
    appendPadded(out, withinDay / 1000 % 60, 2);
    out.push_back('.');
    appendPadded(out, withinDay % 1000, 3);
    out.push_back('Z');
    return out;
}

}  // namespace platform
