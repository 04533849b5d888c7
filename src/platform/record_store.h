#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/interfaces/result.h"

namespace platform {

// The daily-run record: one date under lastRunKey in the user's domain recordDomain, and no other
// key read or written.
inline constexpr std::string_view recordDomain = "tovaline";
inline constexpr std::string_view lastRunKey = "lastRunDate";
// The files named after the domain: the record, where the store is a file, and the run lock.
inline constexpr std::string_view recordFileExtension = ".json";
inline constexpr std::string_view lockFileExtension = ".lock";

// Where the record is kept (system_record.h): the date of the last run, in milliseconds since the
// epoch.
class RecordStore {
public:
    virtual ~RecordStore() = default;
    // Nothing when the store cannot be opened or holds no date under the key. A store may serve
    // the process the copy it read at its first look (the user defaults do).
    virtual std::optional<std::int64_t> readLastRunDate() = 0;
    // The date as stored now, what other processes stored since included: it costs a
    // synchronize, so only the look after the run lock, which must not miss another run, pays it.
    virtual std::optional<std::int64_t> synchronizeAndReadLastRunDate() = 0;
    // Replaces whatever value is under the key.
    virtual Status setLastRunDate(std::int64_t milliseconds) = 0;
};

}  // namespace platform
