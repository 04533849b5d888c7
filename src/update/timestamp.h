#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(int year, int month, int day);

// An RFC 3339 date-time ("2026-12-22T00:51:20.123Z", "2026-12-22T01:51:20+01:00"): the instant
// in milliseconds since the epoch, or nothing when the text is not one. The fraction is optional
// and read to the millisecond; a leap second counts as the second before it.
std::optional<std::int64_t> parseTimestamp(std::string_view text);

// The whole second since the epoch in which an instant in milliseconds lies (rounded down, so
// before the epoch too).
std::int64_t secondsOf(std::int64_t milliseconds);

// The instant as an RFC 3339 UTC date-time with milliseconds: "2026-12-22T00:51:20.123Z".
std::string formatTimestamp(std::int64_t milliseconds);

}  // namespace update
