#include "update/daily_run_record.h"

#include <gtest/gtest.h>

#include "update/timestamp.h"
#include "update_fakes.h"

namespace {

using update::hasRunToday;
using update::markRunToday;
using update_fakes::FakeClock;
using update_fakes::FakeStateFile;
using Status = platform::FileContents::Status;

std::int64_t at(const char* timestamp) { return *update::parseTimestamp(timestamp); }

std::string recordAt(std::string_view timestamp) {
    return R"({"lastRunDate":")" + std::string(timestamp) + "\"}";
}

TEST(DailyRunRecord, NoRecordYetThenMarked) {
    FakeStateFile file;
    FakeClock clock(at("2026-12-22T00:51:20.123Z"));
    EXPECT_FALSE(hasRunToday(file, clock));
    markRunToday(file, clock);
    EXPECT_EQ(file.contents.bytes, "{\"lastRunDate\":\"2026-12-22T00:51:20.123Z\"}\n");
    EXPECT_TRUE(hasRunToday(file, clock));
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
        FakeStateFile file(Status::present, recordAt(c.stored));
        EXPECT_EQ(hasRunToday(file, clock), c.today);
    }
}

TEST(DailyRunRecord, TodayIsJudgedInTheZoneInForceAtTheCheck) {
    FakeStateFile file(Status::present, recordAt("2026-12-22T22:30:00Z"));
    FakeClock clock(at("2026-12-22T23:45:00Z"), 0);
    EXPECT_TRUE(hasRunToday(file, clock));
    clock.setOffset(60);  // now 00:45 on the 23rd, the run was at 23:30 on the 22nd
    EXPECT_FALSE(hasRunToday(file, clock));
    clock.setOffset(-600);
    EXPECT_TRUE(hasRunToday(file, clock));
}

TEST(DailyRunRecord, ForeignValuesAreNotADateAndAreReplaced) {
    const char* cases[] = {
        R"({"lastRunDate":"yesterday"})",
        R"({"lastRunDate":"2026-12-22"})",
        R"({"lastRunDate":"2026-12-22T10:00:00"})",
        R"({"lastRunDate":1797900680})",
        R"({"lastRunDate":1797900680.123})",
        R"({"lastRunDate":null})",
        R"({"lastRunDate":true})",
        R"({"lastRunDate":{"date":"2026-12-22T10:00:00Z"}})",
        R"({"lastRunDate":["2026-12-22T10:00:00Z"]})",
        R"({"lastrundate":"2026-12-22T10:00:00Z"})",
        R"({"other":{"lastRunDate":"2026-12-22T10:00:00Z"}})",
        R"({"lastRunDate":"2026-12-22T10:00:00Z","lastRunDate":7})",
        R"({"lastRunDate":"2026-12-22T10:00:00.000000000000000000000000000000000000000000000000000000000Z"})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        FakeStateFile file(Status::present, text);
        FakeClock clock(at("2026-12-22T11:00:00Z"));
        EXPECT_FALSE(hasRunToday(file, clock));
        markRunToday(file, clock);
        EXPECT_TRUE(hasRunToday(file, clock));
    }
}

TEST(DailyRunRecord, TheLastOfARepeatedKeyCounts) {
    FakeClock clock(at("2026-12-22T11:00:00Z"));
    FakeStateFile file(Status::present,
                       R"({"lastRunDate":7,"lastRunDate":"2026-12-22T10:00:00Z"})");
    EXPECT_TRUE(hasRunToday(file, clock));
}

TEST(DailyRunRecord, OtherKeysAreKept) {
    FakeStateFile file(
        Status::present,
        R"({"theme":"dark","lastRunDate":5,"nested":{"lastRunDate":"x","list":[1,2.5,null]}})");
    FakeClock clock(at("2026-12-22T11:00:00Z"));
    markRunToday(file, clock);
    EXPECT_EQ(file.contents.bytes,
              R"({"theme":"dark","lastRunDate":"2026-12-22T11:00:00.000Z","nested":)"
              R"({"lastRunDate":"x","list":[1,2.5E0,null]}})"
              "\n");
}

TEST(DailyRunRecord, AFileThatIsNoObjectIsAnEmptyDomainReplacedWhole) {
    const char* cases[] = {
        "",
        "garbage",
        "[1,2]",
        "\"2026-12-22T10:00:00Z\"",
        "{\"lastRunDate\":",
        "null",
        "{\"lastRunDate\":\"2026-12-22T10:00:00Z\"} trailing",
        "{\"a\":\"\xff\"}",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        FakeStateFile file(Status::present, text);
        FakeClock clock(at("2026-12-22T11:00:00Z"));
        EXPECT_FALSE(hasRunToday(file, clock));
        markRunToday(file, clock);
        EXPECT_EQ(file.contents.bytes, "{\"lastRunDate\":\"2026-12-22T11:00:00.000Z\"}\n");
    }
}

TEST(DailyRunRecord, ADomainThatCannotBeOpenedIsNeitherReadNorWritten) {
    FakeStateFile file(Status::unavailable, "");
    FakeClock clock(at("2026-12-22T11:00:00Z"));
    EXPECT_FALSE(hasRunToday(file, clock));
    markRunToday(file, clock);
    EXPECT_EQ(file.replaceCount, 0);
}

}  // namespace
