#include "update/system_services.h"

#include "platform/environment.h"
#include "platform/state_directory.h"

namespace update {

platform::RunLock::Attempt SystemRunLock::tryAcquire() {
    if (!lock_)
        lock_.emplace(platform::runLockDirectory(platform::ProcessEnvironment()), "tovaline.lock");
    return lock_->tryAcquire();
}

void SystemRunLock::release() {
    if (lock_) lock_->release();
}

SystemServices::SystemServices(platform::Console& console)
    : record_(platform::systemRecordStore(platform::ProcessEnvironment())),
      services_{console, clock_, record_, lock_, processes_, terminal_} {}

}  // namespace update
