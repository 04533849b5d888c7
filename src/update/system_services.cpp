#include "update/system_services.h"

#include "platform/environment.h"
#include "platform/state_directory.h"
#include "update/daily_run_record.h"

namespace update {

SystemServices::SystemServices()
    : stateDirectory_(platform::stateDirectory(platform::ProcessEnvironment())),
      record_(stateDirectory_, domainFileName),
      lock_(stateDirectory_, "tovaline.lock"),
      services_{console_, clock_, record_, lock_, processes_, terminal_} {}

}  // namespace update
