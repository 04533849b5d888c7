#pragma once

// The record's store of this build (record_store_choice.h): the user-defaults domain, where
// `defaults` and every Cocoa program see it, by default on Apple systems; a file in the user's
// state directory by default elsewhere. With it, the quick look at the record that the start on a
// day already run takes before anything else is built: only a file has a form of this program's
// own to read so.

#include <cstdint>
#include <optional>

#include "platform/interfaces/environment.h"
#include "platform/record_store_choice.h"

#if TOVALINE_RECORD_IS_A_FILE
#include "platform/record_file.h"
#include "platform/state_directory.h"
#else
#include "platform/preferences_domain.h"
#endif

namespace platform {

#if TOVALINE_RECORD_IS_A_FILE
using SystemRecordStore = RecordFile;
inline SystemRecordStore systemRecordStore(const Environment& environment) {
    return RecordFile(stateDirectory(environment));
}
inline std::optional<std::int64_t> systemRecordLastRunAsWritten() { return lastRunDateAsWritten(); }
#else
// CoreFoundation finds the user's domain itself.
using SystemRecordStore = PreferencesDomain;
inline SystemRecordStore systemRecordStore(const Environment&) { return {}; }
// The domain is read through CoreFoundation only: there is no quick look.
inline std::optional<std::int64_t> systemRecordLastRunAsWritten() { return std::nullopt; }
#endif

}  // namespace platform
