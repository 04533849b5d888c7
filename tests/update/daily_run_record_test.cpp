#include "update/daily_run_record.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/timestamp.h"
#include "update_fakes.h"

namespace {

using update::hasRunToday;
using update::markRunToday;
using update_fakes::FakeClock;
using update_fakes::FakeRecordStore;

std::int64_t at(const char* timestamp) { return *platform::parseTimestamp(timestamp); }

TEST(DailyRunRecord, NoRecordYetThenMarked) {
    FakeRecordStore record;
    FakeClock clock(at("2026-12-22T00:51:20.123Z"));
    EXPECT_FALSE(hasRunToday(record, clock));
    markRunToday(record, clock);
    EXPECT_EQ(record.stored, at("2026-12-22T00:51:20.123Z"));
    EXPECT_TRUE(hasRunToday(record, clock));
}

TEST(DailyRunRecord, TodayIsTheLocalCalendarDay) {
    // 10:30 on 22 December in a zone one hour ahead of UTC.
    FakeClock clock(at("2026-12-22T09:30:00Z"), 60);
    struct Case {
        const char* stored;
        bool today;
    };
    const Case cases[] = {
        {"2026-12-21T23:59:59+01:00", false},      // yesterday 23:59
        {"2026-12-21T23:59:59.999+01:00", false},  // the last instant of yesterday
        {"2026-12-22T00:00:00+01:00", true},       // today 00:00
        {"2026-12-21T23:00:00Z", true},            // the same instant, written in UTC
        {"2026-12-22T10:29:59Z", true},
        {"2026-12-22T23:59:59.999+01:00", true},  // later today: the clock went back
        {"2026-12-23T00:00:00+01:00", false},     // a later day: the clock went back over midnight
        {"2025-12-22T10:00:00+01:00", false},     // the same date a year before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        FakeRecordStore record(at(c.stored));
        EXPECT_EQ(hasRunToday(record, clock), c.today);
    }
}

TEST(DailyRunRecord, TodayIsJudgedInTheZoneInForceAtTheCheck) {
    FakeRecordStore record(at("2026-12-22T22:30:00Z"));
    FakeClock clock(at("2026-12-22T23:45:00Z"), 0);
    EXPECT_TRUE(hasRunToday(record, clock));
    clock.setOffset(60);  // now 00:45 on the 23rd, the run was at 23:30 on the 22nd
    EXPECT_FALSE(hasRunToday(record, clock));
    clock.setOffset(-600);
    EXPECT_TRUE(hasRunToday(record, clock));
}

TEST(DailyRunRecord, InstantsBeforeTheEpochFallOnTheirOwnDay) {
    // The last millisecond of 1969 lies in 1969's last second, not in 1970's first.
    FakeClock clock(at("1970-01-01T12:00:00Z"));
    FakeRecordStore record(-1);
    EXPECT_FALSE(hasRunToday(record, clock));
    clock.setNow(at("1969-12-31T12:00:00Z"));
    EXPECT_TRUE(hasRunToday(record, clock));
}

TEST(DailyRunRecord, ADayThatCannotBeKnownIsNotToday) {
    // The calendar cannot convert the stored instant, today's, or either: two days that cannot
    // be known are not the same day.
    const std::int64_t now = at("2026-12-22T11:00:00Z");
    const std::int64_t earlier = at("2026-12-22T10:00:00Z");
    struct Case {
        const char* name;
        std::function<bool(std::int64_t)> fails;
    };
    const Case cases[] = {
        {"every conversion", [](std::int64_t) { return true; }},
        {"the stored instant", [&](std::int64_t seconds) { return seconds == earlier / 1000; }},
        {"now", [&](std::int64_t seconds) { return seconds == now / 1000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecordStore record(earlier);
        FakeClock clock(now);
        EXPECT_TRUE(hasRunToday(record, clock));
        clock.fails = c.fails;
        EXPECT_FALSE(hasRunToday(record, clock));
    }
}

TEST(DailyRunRecord, AStoreThatCannotBeOpenedHoldsNoDayAndTheMarkIsSilent) {
    FakeRecordStore record(at("2026-12-22T10:00:00Z"));
    record.available = false;
    FakeClock clock(at("2026-12-22T11:00:00Z"));
    EXPECT_FALSE(hasRunToday(record, clock));
    markRunToday(record, clock);
    EXPECT_EQ(record.writeCount, 1);
    EXPECT_FALSE(hasRunToday(record, clock));
}

}  // namespace
