#pragma once

#include <optional>
#include <string>

#include "update/services.h"

namespace update {

// The real services. Construction only notes where the record lives: nothing is opened, spawned
// or allocated beyond that, because most runs end after reading the record.
class SystemServices {
public:
    SystemServices();
    Services& services() { return services_; }

private:
    std::optional<std::string> stateDirectory_;
    platform::SystemConsole console_;
    platform::SystemClock clock_;
    platform::SystemStateFile record_;
    platform::FileRunLock lock_;
    platform::SystemProcessRunner processes_;
    platform::SystemTerminal terminal_;
    Services services_;
};

}  // namespace update
