#pragma once

#include "platform/system_record.h"
#include "update/services.h"

namespace update {

// The real services. Construction only notes where the record and the lock live: nothing is
// opened, spawned or allocated beyond that, because most runs end after reading the record.
class SystemServices {
public:
    SystemServices();
    Services& services() { return services_; }

private:
    platform::SystemConsole console_;
    platform::SystemClock clock_;
    platform::SystemRecordStore record_;
    platform::FileRunLock lock_;
    platform::SystemProcessRunner processes_;
    platform::SystemTerminal terminal_;
    Services services_;
};

}  // namespace update
