#include "platform/clock.h"

#include <time.h>

namespace platform {

std::int64_t SystemClock::nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::optional<CivilDate> SystemClock::localDate(std::int64_t seconds) {
    // localtime_r need not consult TZ by itself; tzset makes it see the zone in force now.
    if (!zoneRead_) {
        tzset();
        zoneRead_ = true;
    }
    const time_t time = static_cast<time_t>(seconds);
    tm local{};
    if (localtime_r(&time, &local) == nullptr) return std::nullopt;
    return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace platform
