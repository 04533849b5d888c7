#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/interfaces/result.h"

namespace platform {

// The daily-run record lives in the user's preferences domain "tovaline", as one date under the
// key "lastRunDate". No other key of the domain is read or written.
inline constexpr std::string_view recordDomain = "tovaline";
inline constexpr std::string_view lastRunKey = "lastRunDate";

// Where the record is kept: the date of the last run, given and taken as an instant in
// milliseconds since the epoch. A preferences domain (preferences_domain.h) or a file
// (record_file.h), chosen when tovaline is built; system_record.h gives the one of the build.
class RecordStore {
public:
    virtual ~RecordStore() = default;
    // The stored instant. Nothing when the store cannot be opened, holds no value under the
    // key, or holds something that is not a date there.
    virtual std::optional<std::int64_t> lastRunDate() = 0;
    // The same as the store holds it at this moment, what other processes stored since this one
    // first looked included. A store that may serve a process from its own copy (the user
    // defaults, which CoreFoundation keeps in the process until it synchronizes) refreshes that
    // copy first, which costs more than lastRunDate: for the look that must not miss another
    // run's date, the second one, after the run lock.
    virtual std::optional<std::int64_t> latestLastRunDate() = 0;
    // Stores `milliseconds` under the key, replacing whatever value was there.
    virtual Status setLastRunDate(std::int64_t milliseconds) = 0;
};

}  // namespace platform
