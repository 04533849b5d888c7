#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets TZ for the life of the object and puts the old value back.
class ZoneSetting {
public:
    explicit ZoneSetting(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
    }
    ~ZoneSetting() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

TEST(SystemClock, LocalDateFollowsTheZoneInForce) {
    const std::int64_t instant = 1797900680;  // 2026-12-22T00:51:20Z
    {
        ZoneSetting zone("UTC0");
        platform::SystemClock clock;
        EXPECT_EQ(clock.localDate(instant), (platform::CivilDate{2026, 12, 22}));
    }
    {
        ZoneSetting zone("TVL+5");  // five hours behind UTC
        platform::SystemClock clock;
        EXPECT_EQ(clock.localDate(instant), (platform::CivilDate{2026, 12, 21}));
    }
    {
        ZoneSetting zone("TVL-14");
        platform::SystemClock clock;
        EXPECT_EQ(clock.localDate(instant + 10 * 3600), (platform::CivilDate{2026, 12, 23}));
    }
}

TEST(SystemClock, AnInstantWithoutALocalDateHasNone) {
    // Past the years that the C library's calendar can count: no date, rather than a made-up one.
    ZoneSetting zone("UTC0");
    platform::SystemClock clock;
    EXPECT_EQ(clock.localDate(INT64_MAX), std::nullopt);
    EXPECT_EQ(clock.localDate(INT64_MIN), std::nullopt);
    EXPECT_EQ(clock.localDate(0), (platform::CivilDate{1970, 1, 1}));
}

TEST(SystemClock, NowIsTheRealTime) {
    platform::SystemClock clock;
    const std::int64_t before = static_cast<std::int64_t>(time(nullptr)) * 1000;
    const std::int64_t now = clock.nowMilliseconds();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 5000);
}

}  // namespace
