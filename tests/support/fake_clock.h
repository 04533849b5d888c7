#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/clock.h"

namespace testing_support {

// A clock in a zone of a fixed offset from UTC, which a test may change between calls, and whose
// conversions fail for the instants that `fails` names.
class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(std::int64_t now, int offsetMinutes = 0)
        : now_(now), offsetMinutes_(offsetMinutes) {}
    std::int64_t nowMilliseconds() override { return now_; }
    std::optional<platform::CivilDate> localDate(std::int64_t seconds) override {
        if (fails && fails(seconds)) return std::nullopt;
        namespace chrono = std::chrono;
        const chrono::sys_seconds local(chrono::seconds(seconds + offsetMinutes_ * 60LL));
        const chrono::year_month_day date{chrono::floor<chrono::days>(local)};
        return platform::CivilDate{static_cast<int>(date.year()),
                                   static_cast<int>(unsigned(date.month())),
                                   static_cast<int>(unsigned(date.day()))};
    }
    void setNow(std::int64_t now) { now_ = now; }
    void setOffset(int minutes) { offsetMinutes_ = minutes; }

    std::function<bool(std::int64_t seconds)> fails;

private:
    std::int64_t now_;
    int offsetMinutes_;
};

}  // namespace testing_support
