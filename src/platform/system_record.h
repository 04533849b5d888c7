#pragma once

// The record's store of this build (record_store_choice.h): the user-defaults domain, where
// `defaults` and every Cocoa program see it, by default on Apple systems; a file in the user's
// state directory by default elsewhere.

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
#else
// CoreFoundation finds the user's domain itself.
using SystemRecordStore = PreferencesDomain;
inline SystemRecordStore systemRecordStore(const Environment&) { return {}; }
#endif

}  // namespace platform
