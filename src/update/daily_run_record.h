#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/state_file.h"

namespace update {

// The record lives in the preferences domain "tovaline": a JSON object file of that name, whose
// key "lastRunDate" holds the instant of the last run as an RFC 3339 date-time.
inline constexpr std::string_view domainFileName = "tovaline.json";
inline constexpr std::string_view lastRunKey = "lastRunDate";

// The instant stored under lastRunKey in the text of the domain file, in milliseconds; nothing
// when the text is not a JSON object or the value is missing or not a date.
std::optional<std::int64_t> storedLastRun(std::string_view domain);

// The domain file's text with lastRunKey set to `milliseconds`: every other key is kept as it
// was; a text that is not a JSON object is replaced whole.
std::string withLastRun(std::string_view domain, std::int64_t milliseconds);

// Whether the stored instant falls on today's date of the local calendar. A domain that cannot
// be read or holds no date answers false.
bool hasRunToday(platform::StateFile& domain, platform::Clock& clock);

// Stores the current instant, silently doing nothing when the domain cannot be read or written.
void markRunToday(platform::StateFile& domain, platform::Clock& clock);

}  // namespace update
