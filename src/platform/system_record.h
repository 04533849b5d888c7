#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/interfaces/environment.h"
#include "platform/record_store.h"

namespace platform {

// The record as this system keeps it, in one source each for the Mac's parts
// (system_record_mac.cpp: the user-defaults domain) and the POSIX ones (system_record_posix.cpp:
// the record file), of which the build links one.

std::unique_ptr<RecordStore> systemRecordStore(const Environment& environment);

// The date of a record that this program wrote whole, read with a few system calls and nothing
// allocated, for the start on a day already run; nothing for anything else, and always where the
// store has no form of this program's own (the user defaults).
std::optional<std::int64_t> quickLookAtSystemRecord();

// Where the run lock's file lives: in `directory`, under `name`. No directory, no lock.
struct RunLockPlace {
    std::optional<std::string> directory;
    std::string name;
};
RunLockPlace systemRunLockPlace(const Environment& environment);

}  // namespace platform
