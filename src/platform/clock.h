#pragma once

#include <cstdint>

namespace platform {

// A day of the calendar, as the local time zone names it.
struct CivilDate {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The current instant and the user's calendar in the time zone in force.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01T00:00:00Z.
    virtual std::int64_t nowMilliseconds() = 0;
    // The local calendar date of an instant given in seconds since the epoch, in the time zone in
    // force at the moment of the call.
    virtual CivilDate localDate(std::int64_t seconds) = 0;
};

// The system's real-time clock and the C library's time zone (TZ honoured, read anew at every
// call so that a change of zone between two calls is seen).
class SystemClock final : public Clock {
public:
    std::int64_t nowMilliseconds() override;
    CivilDate localDate(std::int64_t seconds) override;
};

}  // namespace platform
