#include "update/system_services.h"

#include "platform/environment.h"
#include "platform/state_directory.h"

namespace update {

SystemServices::SystemServices()
    : record_(platform::systemRecordStore(platform::ProcessEnvironment())),
      lock_(platform::runLockDirectory(platform::ProcessEnvironment()), "tovaline.lock"),
      services_{console_, clock_, record_, lock_, processes_, terminal_} {}

}  // namespace update
