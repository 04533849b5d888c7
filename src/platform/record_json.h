#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The text of the record file: a JSON object whose member lastRunKey holds the instant of the
// last run as an RFC 3339 date-time; its other members belong to whoever put them there.

// Nesting deeper than this is no record: read as one that is no JSON object, and replaced whole.
// The parser follows each level on the stack, which bounds it; no record of ours comes near it.
inline constexpr std::size_t recordMaxDepth = 10000;

// The instant under lastRunKey (the last member of that name, when there are several); nothing
// when the text is not a JSON object or the value is missing or not a date.
std::optional<std::int64_t> parseLastRun(std::string_view text);

// The canonical record, the one this program writes whole:
// {"lastRunDate":"2026-12-22T07:14:03.512Z"} and a line feed, of this size.
inline constexpr std::size_t canonicalRecordSize = 43;

// The date of a text that is the canonical record byte for byte, without a parser; nothing for
// every other text, also for one that parseLastRun reads (other members, other white space,
// another form of the date). Of a text that it reads, the same date as parseLastRun.
std::optional<std::int64_t> canonicalLastRun(std::string_view text);

// The text with lastRunKey set to `milliseconds`. Only that member's value is replaced (the
// last one's, when there are several), or the member is added after the last one: every other
// byte stays as it was. A text that is not a JSON object is replaced whole, by the member alone
// and a line feed: the canonical record.
std::string recordWithLastRun(std::string_view text, std::int64_t milliseconds);

}  // namespace platform
