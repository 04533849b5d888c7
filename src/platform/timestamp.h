#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The instants an RFC 3339 date-time can name in UTC, whose years have four digits: from
// 0000-01-01T00:00:00.000Z to 9999-12-31T23:59:59.999Z, in milliseconds since the epoch.
inline constexpr std::int64_t earliestTimestamp = -62167219200000;
inline constexpr std::int64_t latestTimestamp = 253402300799999;

// An RFC 3339 date-time ("2026-12-22T00:51:20.123Z", "2026-12-22T01:51:20+01:00"): the instant
// in milliseconds since the epoch, or nothing when the text is not one. The fraction is optional
// and read to the millisecond; a leap second counts as the second before it.
std::optional<std::int64_t> parseTimestamp(std::string_view text);

// The instant as an RFC 3339 UTC date-time with milliseconds: "2026-12-22T00:51:20.123Z". An
// instant outside [earliestTimestamp, latestTimestamp] has no such form and is written as the
// nearer end of that range, so that whatever is written reads back.
std::string formatTimestamp(std::int64_t milliseconds);

}  // namespace platform
