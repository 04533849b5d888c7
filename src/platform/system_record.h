#pragma once

// The record's store of this build (record_store_choice.h): the user-defaults domain, where
// `defaults` and every Cocoa program see it, by default on Apple systems; a file in the user's
// state directory by default elsewhere. With it, the quick look at the record that the start on a
// day already run takes before anything else is built: only a file has a form of this program's
// own to read so; and the place of the run lock that goes with the record.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/interfaces/environment.h"
#include "platform/record_store_choice.h"

#if TOVALINE_RECORD_IS_A_FILE
#include "platform/record_file.h"
#include "platform/state_directory.h"
#else
#include "platform/preferences_domain.h"
#endif

namespace platform {

// Where the run lock's file lives (run_lock.h): in `directory`, under `name`. No directory, no
// lock.
struct RunLockPlace {
    std::optional<std::string> directory;
    std::string name;
};

#if TOVALINE_RECORD_IS_A_FILE
using SystemRecordStore = RecordFile;
inline SystemRecordStore systemRecordStore(const Environment& environment) {
    return RecordFile(stateDirectory(environment));
}
inline std::optional<std::int64_t> systemRecordLastRunAsWritten() { return lastRunDateAsWritten(); }
// Beside the record, in the state directory.
inline RunLockPlace systemRunLockPlace(const Environment& environment) {
    return {stateDirectory(environment), "tovaline.lock"};
}
#else
// CoreFoundation finds the user's domain itself; the build says which domain it is.
using SystemRecordStore = PreferencesDomain;
inline SystemRecordStore systemRecordStore(const Environment& environment) {
    return PreferencesDomain(recordDomainOf(environment));
}
// The domain is read through CoreFoundation only: there is no quick look.
inline std::optional<std::int64_t> systemRecordLastRunAsWritten() { return std::nullopt; }
// The user defaults have no room for a file: the lock is named after the domain
// (tovaline.lock), in the user's own temporary directory, which the system gives whatever the
// environment says. TMPDIR has no part in it: anyone can point it at a directory that others may
// write, where they could hold the lock and keep every start from checking.
inline RunLockPlace systemRunLockPlace(const Environment& environment) {
    auto domain = recordDomainOf(environment);
    if (!domain) return {std::nullopt, {}};
    return {userTemporaryDirectory(), *domain + ".lock"};
}
#endif

}  // namespace platform
