#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/zone_setting.h"

namespace {

using testing_support::ZoneSetting;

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
        EXPECT_EQ(clock.localDate(instant + std::int64_t{10} * 3600),
                  (platform::CivilDate{2026, 12, 23}));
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
    // time() drops the fraction of a second, so this cannot exceed a later reading.
    const std::int64_t before = static_cast<std::int64_t>(time(nullptr)) * 1000;
    const std::int64_t now = clock.nowMilliseconds();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 5000);
}

}  // namespace
