#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/interfaces/console.h"
#include "platform/interfaces/environment.h"
#include "platform/interfaces/terminal.h"
#include "platform/process.h"
#include "platform/record_store.h"
#include "platform/run_lock.h"
#include "update/services.h"

namespace update {

// The real services around the process's console, environment and terminal, which the process
// entry has already. Construction only notes where the record lives: nothing is opened or spawned,
// because most runs end after reading the record.
class SystemServices {
public:
    SystemServices(platform::Console& console, const platform::Environment& environment,
                   const platform::Terminal& terminal);
    Services& services() { return services_; }

private:
    platform::SystemClock clock_;
    std::unique_ptr<platform::RecordStore> record_;
    platform::FileRunLock lock_;
    platform::SystemProcessRunner processes_;
    Services services_;
};

}  // namespace update
