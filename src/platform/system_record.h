#pragma once

// The record's store of this system, chosen when it is built: the user-defaults domain on Apple
// systems, where `defaults` and every Cocoa program see it, and a file in the user's state
// directory elsewhere. With it, the quick look at the record that the start on a day already run
// takes before anything else is built: only a file has a form of this program's own to read so.

#include <cstdint>
#include <optional>

#include "platform/environment.h"

#ifdef __APPLE__
#include "platform/preferences_domain.h"
#else
#include "platform/record_file.h"
#include "platform/state_directory.h"
#endif

namespace platform {

#ifdef __APPLE__
using SystemRecordStore = PreferencesDomain;
inline SystemRecordStore systemRecordStore(const Environment&) { return {}; }
// The domain is read through CoreFoundation only: there is no quick look.
inline std::optional<std::int64_t> systemRecordLastRunAsWritten() { return std::nullopt; }
#else
using SystemRecordStore = RecordFile;
inline SystemRecordStore systemRecordStore(const Environment& environment) {
    return RecordFile(stateDirectory(environment));
}
inline std::optional<std::int64_t> systemRecordLastRunAsWritten() { return lastRunDateAsWritten(); }
#endif

}  // namespace platform
