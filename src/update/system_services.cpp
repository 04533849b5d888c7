/*
 * Defers creating the run lock to the first attempt to take it, and ties the real services
 * together by reference for a run.
 */
#include "update/system_services.h"

#include "platform/state_directory.h"

namespace update {

platform::RunLock::Attempt SystemRunLock::tryAcquire() {
    if (!lock_) lock_.emplace(platform::runLockDirectory(environment_), "tovaline.lock");
    return lock_->tryAcquire();
}

void SystemRunLock::release() {
    // Without an earlier attempt there is no lock to release.
    if (lock_) lock_->release();
}

SystemServices::SystemServices(platform::Console& console, const platform::Environment& environment,
                               const platform::Terminal& terminal)
    : record_(platform::systemRecordStore(environment)),
      lock_(environment),
      services_{console, clock_, record_, lock_, processes_, terminal} {}

}  // namespace update
