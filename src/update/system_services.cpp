#include "update/system_services.h"

namespace update {

platform::RunLock::Attempt SystemRunLock::tryAcquire() {
    if (!lock_) {
        auto place = platform::systemRunLockPlace(environment_);
        lock_.emplace(std::move(place.directory), std::move(place.name));
    }
    return lock_->tryAcquire();
}

void SystemRunLock::release() {
    if (lock_) lock_->release();
}

SystemServices::SystemServices(platform::Console& console, const platform::Environment& environment,
                               const platform::Terminal& terminal)
    : record_(platform::systemRecordStore(environment)),
      lock_(environment),
      services_{console, clock_, record_, lock_, processes_, terminal, environment} {}

}  // namespace update
