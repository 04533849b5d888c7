#include "update/system_services.h"

#include "platform/system_record.h"

namespace update {

SystemServices::SystemServices(platform::Console& console, const platform::Environment& environment,
                               const platform::Terminal& terminal)
    : record_(platform::systemRecordStore(environment)),
      lock_(environment),
      services_{console, clock_, *record_, lock_, processes_, terminal, environment} {}

}  // namespace update
