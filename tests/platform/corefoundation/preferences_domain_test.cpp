// The record store of Apple systems, built from its own source against the CoreFoundation
// stand-in, with the day logic over it as the program runs it. Each case has a home of its own
// (CFFIXED_USER_HOME), where the stand-in keeps the domain's file.
#include "platform/preferences_domain.h"

#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/timestamp.h"
#include "stand_in.h"
#include "support/fake_clock.h"
#include "support/run_program.h"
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

using testing_support::contentsOf;
using testing_support::FakeClock;

class PreferencesDomainTest : public ::testing::Test {
protected:
    void SetUp() override {
        standIn::reset();
        setenv("CFFIXED_USER_HOME", home.path().c_str(), 1);
    }
    // Whatever the store copied out or created, it released.
    void TearDown() override {
        EXPECT_EQ(standIn::liveObjects(), 0);
        unsetenv("CFFIXED_USER_HOME");
    }

    std::string domainFile() const { return *standIn::domainFilePath(home.path(), "tovaline"); }

    std::optional<Value> storedRecord() const {
        const auto& stored = standIn::stored("tovaline");
        const auto found = stored.find("lastRunDate");
        if (found == stored.end()) return std::nullopt;
        return found->second;
    }

    testing_support::TemporaryDirectory home;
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
    // `defaults write tovaline lastRunDate -string x`, an integer, a boolean, data, a dictionary.
    const Value foreigns[] = {
        standIn::string("x"),
        standIn::string("2026-12-22T09:00:00Z"),
        standIn::number(static_cast<double>(at("2026-12-22T09:00:00Z")) / 1000.0),
        standIn::number(absolute(at("2026-12-22T09:00:00Z"))),
        standIn::boolean(true),
        standIn::data("\x41\xd3"),
        standIn::dictionary(),
        standIn::dictionary({{"lastRunDate", standIn::date(absolute(at("2026-12-22T09:00:00Z")))}}),
    };
    for (const Value& foreign : foreigns) {
        SCOPED_TRACE(standIn::formatDomain({{"lastRunDate", foreign}}));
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
    const std::string otherFile = *standIn::domainFilePath(home.path(), "com.apple.Terminal");
    const std::string otherDomain = contentsOf(otherFile);
    ASSERT_EQ(domain.setLastRunDate(clock.nowMilliseconds()), std::nullopt);
    EXPECT_EQ(standIn::synchronizations(), 1);
    const standIn::Domain expected = {
        {"theme", standIn::string("dark")},
        {"lastRunDate", standIn::date(absolute(clock.nowMilliseconds()))}};
    EXPECT_EQ(standIn::stored("tovaline"), expected);
    EXPECT_EQ(contentsOf(otherFile), otherDomain);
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

TEST_F(PreferencesDomainTest, AnUnusableDomainFileFailsTheSynchronizeAndIsKept) {
    // The file of another program's making, that the stand-in cannot read: it is not written
    // over, and the mark stays silent, with nothing stored.
    const std::string unreadable = "# not a domain\n";
    testing_support::writeFile(domainFile(), unreadable, 0600);
    EXPECT_EQ(domain.lastRunDate(), std::nullopt);
    const auto error = domain.setLastRunDate(clock.nowMilliseconds());
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->operation, "CFPreferencesAppSynchronize");
    update::markRunToday(domain, clock);
    EXPECT_EQ(contentsOf(domainFile()), unreadable);
    // This process still sees its own change, as CoreFoundation keeps a change it could not
    // write; a process of its own would not.
    EXPECT_EQ(domain.lastRunDate(), clock.nowMilliseconds());
}

TEST_F(PreferencesDomainTest, WithoutAHomeThereIsNoDomain) {
    unsetenv("CFFIXED_USER_HOME");
    const char* realHome = std::getenv("HOME");
    const std::string savedHome = realHome != nullptr ? realHome : "";
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(value != nullptr ? value : "unset");
        if (value != nullptr) {
            setenv("HOME", value, 1);
        } else {
            unsetenv("HOME");
        }
        standIn::reset();
        EXPECT_EQ(domain.lastRunDate(), std::nullopt);
        EXPECT_NE(domain.setLastRunDate(clock.nowMilliseconds()), std::nullopt);
    }
    if (realHome != nullptr) setenv("HOME", savedHome.c_str(), 1);
}

// The domain is shared by the user's processes, as the preferences daemon shares it: a process
// sees what another synchronized, and the changes of processes that synchronize at once to keys
// of their own are all kept.
TEST_F(PreferencesDomainTest, ProcessesShareTheDomain) {
    ASSERT_EQ(domain.setLastRunDate(at("2026-12-21T08:00:00Z")), std::nullopt);
    constexpr int writers = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < writers; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A process of its own: nothing of the parent's stand-in state but the file.
            standIn::reset();
            PreferencesDomain own;
            const bool sawParent = own.lastRunDate() == at("2026-12-21T08:00:00Z");
            const std::string key = "writer" + std::to_string(i);
            standIn::plant("tovaline", key, standIn::number(i));
            _exit(sawParent ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto stored = standIn::stored("tovaline");
    EXPECT_EQ(stored.size(), writers + 1u);
    for (int i = 0; i < writers; ++i) {
        EXPECT_EQ(stored.count("writer" + std::to_string(i)), 1u) << i;
    }
    // What another process wrote is seen at the next read, with no synchronize of this one.
    standIn::plant("tovaline", "lastRunDate", standIn::date(absolute(at("2026-12-22T08:00:00Z"))));
    EXPECT_EQ(domain.lastRunDate(), at("2026-12-22T08:00:00Z"));
    EXPECT_TRUE(update::hasRunToday(domain, clock));
}

// The stand-in stops a program that misuses CoreFoundation's objects, as CoreFoundation would
// crash it, so that a store with such a fault cannot pass.
TEST_F(PreferencesDomainTest, MisuseOfObjectsStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const CFDateRef date = CFDateCreate(kCFAllocatorDefault, 0);
            CFRelease(date);
            CFRelease(date);
        },
        "object used after its last release");
    EXPECT_DEATH(
        {
            const CFDateRef date = CFDateCreate(kCFAllocatorDefault, 0);
            CFRelease(date);
            static_cast<void>(CFDateGetAbsoluteTime(date));
        },
        "object used after its last release");
    EXPECT_DEATH(static_cast<void>(CFGetTypeID(nullptr)), "NULL passed for an object");
    EXPECT_DEATH(
        {
            standIn::plant("tovaline", "lastRunDate", standIn::string("x"));
            const CFPropertyListRef value =
                CFPreferencesCopyAppValue(CFSTR("lastRunDate"), CFSTR("tovaline"));
            static_cast<void>(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)));
        },
        "a date was expected");
}

}  // namespace
