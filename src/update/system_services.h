#pragma once

#include <optional>

#include "platform/system_record.h"
#include "update/services.h"

namespace update {

// The run lock of this user, looked for only when a run first asks for it: most starts end after
// reading the record and never take it.
class SystemRunLock final : public platform::RunLock {
public:
    Attempt tryAcquire() override;
    void release() override;

private:
    std::optional<platform::FileRunLock> lock_;
};

// The real services around the process's console. Construction only notes where the record
// lives: nothing is opened, spawned or allocated beyond that, because most runs end after reading
// the record.
class SystemServices {
public:
    explicit SystemServices(platform::Console& console);
    Services& services() { return services_; }

private:
    platform::SystemClock clock_;
    platform::SystemRecordStore record_;
    SystemRunLock lock_;
    platform::SystemProcessRunner processes_;
    platform::SystemTerminal terminal_;
    Services services_;
};

}  // namespace update
