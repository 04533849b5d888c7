// The record store of Apple systems, built from its own source against the CoreFoundation
// stand-in, with the day logic over it as the program runs it.
#include "platform/preferences_domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/timestamp.h"
#include "stand_in.h"
#include "support/fake_clock.h"
#include "update/daily_run_record.h"

namespace {

namespace standIn = corefoundation_stand_in;
using platform::PreferencesDomain;
using standIn::Value;

std::int64_t at(const char* timestamp) { return *platform::parseTimestamp(timestamp); }

// The absolute time of an instant, as a CFDate holds it: seconds from 2001-01-01T00:00:00Z.
double absolute(std::int64_t milliseconds) {
    return static_cast<double>(milliseconds - 978307200000) / 1000.0;
}

using testing_support::FakeClock;

class PreferencesDomainTest : public ::testing::Test {
protected:
    void SetUp() override { standIn::reset(); }
    // Whatever the store copied out or created, it released.
    void TearDown() override { EXPECT_EQ(standIn::liveObjects(), 0); }

    std::optional<Value> storedRecord() const {
        const auto& stored = standIn::stored("tovaline");
        const auto found = stored.find("lastRunDate");
        if (found == stored.end()) return std::nullopt;
        return found->second;
    }

    PreferencesDomain domain;
    // 10:30 on 22 December, in a zone one hour ahead of UTC.
    FakeClock clock{at("2026-12-22T09:30:00Z"), 60};
};

TEST_F(PreferencesDomainTest, NoValueIsNoDate) {
    EXPECT_EQ(domain.lastRunDate(), std::nullopt);
    EXPECT_FALSE(update::hasRunToday(domain, clock));
}

TEST_F(PreferencesDomainTest, ADateIsReadAndJudgedOnTheLocalCalendar) {
    struct Case {
        const char* stored;
        bool today;
    };
    const Case cases[] = {
        {"2026-12-21T23:59:00+01:00", false},  // yesterday 23:59
        {"2026-12-22T00:00:00+01:00", true},   // today 00:00
        {"2026-12-22T10:29:59.999+01:00", true},
        {"2026-12-22T23:59:59+01:00", true},   // later today: the clock went back
        {"2026-12-23T00:00:00+01:00", false},  // a later day
        {"1999-12-22T10:00:00+01:00", false},  // before the reference date: a negative time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        standIn::plant("tovaline", "lastRunDate", standIn::date(absolute(at(c.stored))));
        EXPECT_EQ(domain.lastRunDate(), at(c.stored));
        EXPECT_EQ(update::hasRunToday(domain, clock), c.today);
    }
}

TEST_F(PreferencesDomainTest, WhatIsStoredReadsBackToTheMillisecond) {
    for (const std::int64_t instant :
         {at("2026-12-22T09:30:00.123Z"), at("2001-01-01T00:00:00.001Z"),
          at("2000-12-31T23:59:59.999Z"), at("1969-12-31T23:59:59.999Z"),
          at("0000-01-01T00:00:00Z"), at("9999-12-31T23:59:59.999Z"),
          // Divided by 1000 and multiplied back, this one comes out just below itself.
          at("0906-04-02T15:02:11.810Z")}) {
        SCOPED_TRACE(instant);
        ASSERT_EQ(domain.setLastRunDate(instant), std::nullopt);
        EXPECT_EQ(storedRecord(), standIn::date(absolute(instant)));
        EXPECT_EQ(domain.lastRunDate(), instant);
    }
}

TEST_F(PreferencesDomainTest, AForeignDateIsTakenToTheMillisecondItLiesIn) {
    struct Case {
        double seconds;  // after 2026-12-22T09:30:00Z
        std::int64_t milliseconds;
    };
    const double base = absolute(at("2026-12-22T09:30:00Z"));
    for (const Case& c : {Case{0.1234, 123}, Case{0.9999, 999}, Case{-0.0004, -1}}) {
        SCOPED_TRACE(c.seconds);
        standIn::plant("tovaline", "lastRunDate", standIn::date(base + c.seconds));
        EXPECT_EQ(domain.lastRunDate(), at("2026-12-22T09:30:00Z") + c.milliseconds);
    }
    for (const double odd : {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), -1e300}) {
        SCOPED_TRACE(odd);
        standIn::plant("tovaline", "lastRunDate", standIn::date(odd));
        EXPECT_EQ(domain.lastRunDate(), std::nullopt);
    }
}

TEST_F(PreferencesDomainTest, AValueThatIsNoDateCountsAsNoneAndIsReplaced) {
    // `defaults write tovaline lastRunDate -string x`, an integer, a dictionary.
    for (const Value& foreign :
         {standIn::string("x"), standIn::string("2026-12-22T09:00:00Z"),
          standIn::number(static_cast<double>(at("2026-12-22T09:00:00Z")) / 1000.0),
          standIn::dictionary()}) {
        SCOPED_TRACE(foreign.text);
        standIn::plant("tovaline", "lastRunDate", foreign);
        EXPECT_EQ(domain.lastRunDate(), std::nullopt);
        EXPECT_FALSE(update::hasRunToday(domain, clock));
        update::markRunToday(domain, clock);
        EXPECT_EQ(storedRecord(), standIn::date(absolute(clock.nowMilliseconds())));
        EXPECT_TRUE(update::hasRunToday(domain, clock));
    }
}

TEST_F(PreferencesDomainTest, NoOtherKeyOrDomainIsTouchedAndTheWriteIsSynchronized) {
    standIn::plant("tovaline", "theme", standIn::string("dark"));
    standIn::plant("tovaline", "lastRunDate", standIn::number(7));
    standIn::plant("com.apple.Terminal", "lastRunDate", standIn::string("mine"));
    const auto otherDomain = standIn::stored("com.apple.Terminal");
    ASSERT_EQ(domain.setLastRunDate(clock.nowMilliseconds()), std::nullopt);
    EXPECT_EQ(standIn::synchronizations(), 1);
    const standIn::Domain expected = {
        {"theme", standIn::string("dark")},
        {"lastRunDate", standIn::date(absolute(clock.nowMilliseconds()))}};
    EXPECT_EQ(standIn::stored("tovaline"), expected);
    EXPECT_EQ(standIn::stored("com.apple.Terminal"), otherDomain);
}

TEST_F(PreferencesDomainTest, AFailedSynchronizeIsAValueAndTheMarkStaysSilent) {
    standIn::failSynchronizing();
    const auto error = domain.setLastRunDate(clock.nowMilliseconds());
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->operation, "CFPreferencesAppSynchronize");
    EXPECT_EQ(storedRecord(), std::nullopt);
    update::markRunToday(domain, clock);
    EXPECT_EQ(standIn::synchronizations(), 2);
}

}  // namespace
