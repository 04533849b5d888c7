#pragma once

#include <optional>

#include "platform/interfaces/console.h"
#include "platform/interfaces/environment.h"
#include "platform/interfaces/terminal.h"
#include "platform/system_record.h"
#include "update/services.h"

namespace update {

// The run lock of this user, looked for only when a run first asks for it: most starts end after
// reading the record and never take it.
class SystemRunLock final : public platform::RunLock {
public:
    explicit SystemRunLock(const platform::Environment& environment) : environment_(environment) {}
    Attempt tryAcquire() override;
    void release() override;

private:
    const platform::Environment& environment_;
    std::optional<platform::FileRunLock> lock_;
};

// The real services around the process's console, environment and terminal, which the process
// entry has already. Construction only notes where the record lives: nothing is opened, spawned
// or allocated beyond that, because most runs end after reading the record.
class SystemServices {
public:
    SystemServices(platform::Console& console, const platform::Environment& environment,
                   const platform::Terminal& terminal);
    Services& services() { return services_; }

private:
    platform::SystemClock clock_;
    platform::SystemRecordStore record_;
    SystemRunLock lock_;
    platform::SystemProcessRunner processes_;
    Services services_;
};

}  // namespace update
