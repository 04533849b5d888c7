#pragma once

// The record's store of this system, chosen when it is built: the user-defaults domain on Apple
// systems, where `defaults` and every Cocoa program see it, and a file in the user's state
// directory elsewhere.

#include "platform/interfaces/environment.h"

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
#else
using SystemRecordStore = RecordFile;
inline SystemRecordStore systemRecordStore(const Environment& environment) {
    return RecordFile(stateDirectory(environment));
}
#endif

}  // namespace platform
