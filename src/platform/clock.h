#pragma once

#include <cstdint>
#include <optional>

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
    // The local calendar date of an instant given in seconds since the epoch, in the user's
    // current time zone. Nothing when the instant has no date here (the conversion failed): a
    // day that cannot be known is no particular day.
    virtual std::optional<CivilDate> localDate(std::int64_t seconds) = 0;
};

// The system's real-time clock and the C library's time zone (TZ honoured). The zone is read at
// the first localDate of each clock, so a check made with one clock uses one zone throughout.
class SystemClock final : public Clock {
public:
    std::int64_t nowMilliseconds() override;
    std::optional<CivilDate> localDate(std::int64_t seconds) override;

private:
    bool zoneRead_ = false;
};

}  // namespace platform
