#include "update/system_services.h"

#include "platform/environment.h"
#include "platform/state_directory.h"
#include "update/daily_run_record.h"

namespace update {

namespace {

std::optional<std::string> recordDirectory() {
    return platform::stateDirectory(platform::ProcessEnvironment());
}

}  // namespace

SystemServices::SystemServices()
    : record_(recordDirectory(), domainFileName),
      lock_(recordDirectory(), "tovaline.lock"),
      services_{console_, clock_, record_, lock_, processes_} {}

}  // namespace update
