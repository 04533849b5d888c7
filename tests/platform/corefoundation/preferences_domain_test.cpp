// The record store of Apple systems, built from its own source against the CoreFoundation
// stand-in as the release builds it (without the tests' own domains), with the day logic over it
// as the program runs it. Each case keeps the record in a domain of its own, in the stand-in's
// user directory.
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
#include "support/map_environment.h"
#include "support/platform_result.h"
#include "support/run_program.h"
#include "support/test_domain.h"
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
using testing_support::succeeded;

class PreferencesDomainTest : public ::testing::Test {
protected:
    void SetUp() override { standIn::reset(); }
    // Whatever the store copied out or created, it released; the domains go with the case.
    void TearDown() override {
        EXPECT_EQ(standIn::liveObjects(), 0);
        for (const auto& name : {own, other}) standIn::removeDomainFile(fileOf(name));
    }

    static std::string fileOf(const std::string& name) {
        return *standIn::domainFilePath(standIn::userDirectory(), name);
    }
    std::string domainFile() const { return fileOf(own); }

    std::optional<Value> storedRecord() const {
        const auto& stored = standIn::stored(own);
        const auto found = stored.find("lastRunDate");
        if (found == stored.end()) return std::nullopt;
        return found->second;
    }

    // The case's domain, and one more for what must stay untouched.
    const std::string own = testing_support::uniqueTestDomain();
    const std::string other = testing_support::uniqueTestDomain();
    PreferencesDomain domain{own};
    // 10:30 on 22 December, in a zone one hour ahead of UTC.
    FakeClock clock{at("2026-12-22T09:30:00Z"), 60};
};

// Compiled as the release compiles it, the store keeps the record in the user's domain tovaline,
// whatever the environment names.
TEST(PreferencesDomainOfTheRelease, IsTheDomainTovaline) {
    EXPECT_EQ(PreferencesDomain().name(), "tovaline");
    for (const char* named : {"tovaline-test-1", "tovaline", "com.apple.Terminal", ""}) {
        SCOPED_TRACE(named);
        EXPECT_EQ(platform::recordDomainOf(testing_support::MapEnvironment(
                      {{std::string(platform::testDomainVariable), named}})),
                  "tovaline");
    }
    EXPECT_EQ(platform::recordDomainOf(testing_support::MapEnvironment()), "tovaline");
}

TEST_F(PreferencesDomainTest, NoValueIsNoDate) {
    EXPECT_EQ(domain.readLastRunDate(), std::nullopt);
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
        standIn::plant(own, "lastRunDate", standIn::date(absolute(at(c.stored))));
        EXPECT_EQ(domain.synchronizeAndReadLastRunDate(), at(c.stored));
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
        ASSERT_TRUE(succeeded(domain.setLastRunDate(instant)));
        EXPECT_EQ(storedRecord(), standIn::date(absolute(instant)));
        EXPECT_EQ(domain.readLastRunDate(), instant);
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
        standIn::plant(own, "lastRunDate", standIn::date(base + c.seconds));
        EXPECT_EQ(domain.synchronizeAndReadLastRunDate(),
                  at("2026-12-22T09:30:00Z") + c.milliseconds);
    }
    for (const double odd : {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), -1e300}) {
        SCOPED_TRACE(odd);
        standIn::plant(own, "lastRunDate", standIn::date(odd));
        EXPECT_EQ(domain.synchronizeAndReadLastRunDate(), std::nullopt);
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
        standIn::plant(own, "lastRunDate", foreign);
        EXPECT_EQ(domain.synchronizeAndReadLastRunDate(), std::nullopt);
        EXPECT_FALSE(update::hasRunToday(domain, clock));
        update::markRunToday(domain, clock);
        EXPECT_EQ(storedRecord(), standIn::date(absolute(clock.nowMilliseconds())));
        EXPECT_TRUE(update::hasRunToday(domain, clock));
    }
}

TEST_F(PreferencesDomainTest, NoOtherKeyOrDomainIsTouchedAndTheWriteIsSynchronized) {
    standIn::plant(own, "theme", standIn::string("dark"));
    standIn::plant(own, "lastRunDate", standIn::number(7));
    standIn::plant(other, "lastRunDate", standIn::string("mine"));
    const std::string otherFile = fileOf(other);
    const std::string otherDomain = contentsOf(otherFile);
    ASSERT_TRUE(succeeded(domain.setLastRunDate(clock.nowMilliseconds())));
    EXPECT_EQ(standIn::synchronizations(), 1);
    const standIn::Domain expected = {
        {"theme", standIn::string("dark")},
        {"lastRunDate", standIn::date(absolute(clock.nowMilliseconds()))}};
    EXPECT_EQ(standIn::stored(own), expected);
    EXPECT_EQ(contentsOf(otherFile), otherDomain);
}

TEST_F(PreferencesDomainTest, AFailedSynchronizeIsAValueAndTheMarkStaysSilent) {
    standIn::failSynchronizing();
    const auto written = domain.setLastRunDate(clock.nowMilliseconds());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().operation, "CFPreferencesAppSynchronize");
    EXPECT_EQ(storedRecord(), std::nullopt);
    update::markRunToday(domain, clock);
    EXPECT_EQ(standIn::synchronizations(), 2);
}

TEST_F(PreferencesDomainTest, AnUnusableDomainFileFailsTheSynchronizeAndIsKept) {
    // The file of another program's making, that the stand-in cannot read: it is not written
    // over, and the mark stays silent, with nothing stored.
    const std::string unreadable = "# not a domain\n";
    testing_support::writeFile(domainFile(), unreadable, 0600);
    EXPECT_EQ(domain.readLastRunDate(), std::nullopt);
    const auto written = domain.setLastRunDate(clock.nowMilliseconds());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().operation, "CFPreferencesAppSynchronize");
    update::markRunToday(domain, clock);
    EXPECT_EQ(contentsOf(domainFile()), unreadable);
    // This process still sees its own change, as CoreFoundation keeps a change it could not
    // write; a process of its own would not.
    EXPECT_EQ(domain.readLastRunDate(), clock.nowMilliseconds());
}

// The stand-in's own rule: a process without a home sees no domain.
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
        EXPECT_EQ(domain.readLastRunDate(), std::nullopt);
        EXPECT_FALSE(domain.setLastRunDate(clock.nowMilliseconds()));
    }
    if (realHome != nullptr) setenv("HOME", savedHome.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(domainFile()));
}

// As the preferences daemon serves the logged-in user's domains whatever the environment says, the
// stand-in keeps them in its user directory wherever HOME and CFFIXED_USER_HOME point: nothing
// appears there, and a value stored with one home is read with another.
TEST_F(PreferencesDomainTest, NeitherHomeNorCfFixedUserHomeMovesTheDomain) {
    testing_support::TemporaryDirectory first;
    testing_support::TemporaryDirectory second;
    const char* realHome = std::getenv("HOME");
    const std::string savedHome = realHome != nullptr ? realHome : "";
    setenv("HOME", first.path().c_str(), 1);
    setenv("CFFIXED_USER_HOME", first.path().c_str(), 1);
    ASSERT_TRUE(succeeded(domain.setLastRunDate(at("2026-12-22T08:00:00Z"))));
    setenv("HOME", second.path().c_str(), 1);
    setenv("CFFIXED_USER_HOME", second.path().c_str(), 1);
    standIn::reset();
    EXPECT_EQ(domain.readLastRunDate(), at("2026-12-22T08:00:00Z"));
    unsetenv("CFFIXED_USER_HOME");
    if (realHome != nullptr) setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(storedRecord(), standIn::date(absolute(at("2026-12-22T08:00:00Z"))));
    EXPECT_EQ(testing_support::namesIn(first.path()), std::vector<std::string>{});
    EXPECT_EQ(testing_support::namesIn(second.path()), std::vector<std::string>{});
}

// CoreFoundation reads a domain once in a process and serves the process from that copy until it
// synchronizes: a date that another process recorded after the first look is seen only then.
TEST_F(PreferencesDomainTest, AProcessKeepsTheDomainAsItFirstReadItUntilItSynchronizes) {
    EXPECT_EQ(domain.readLastRunDate(), std::nullopt);
    standIn::plant(own, "lastRunDate", standIn::date(absolute(at("2026-12-22T09:00:00Z"))));
    EXPECT_EQ(domain.readLastRunDate(), std::nullopt);
    EXPECT_FALSE(update::hasRunToday(domain, clock));
    EXPECT_EQ(standIn::synchronizations(), 0);
    EXPECT_TRUE(update::hasRunTodayAsStoredNow(domain, clock));
    EXPECT_EQ(standIn::synchronizations(), 1);
    // The copy is the new one from then on.
    EXPECT_TRUE(update::hasRunToday(domain, clock));
    EXPECT_EQ(standIn::synchronizations(), 1);
}

// The domain is shared by the user's processes, as the preferences daemon shares it: a process
// sees what another synchronized once it synchronizes itself (or at its first look), and the
// changes of processes that synchronize at once to keys of their own are all kept.
TEST_F(PreferencesDomainTest, ProcessesShareTheDomain) {
    ASSERT_TRUE(succeeded(domain.setLastRunDate(at("2026-12-21T08:00:00Z"))));
    constexpr int writers = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < writers; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A process of its own: nothing of the parent's stand-in state but the file.
            standIn::reset();
            PreferencesDomain theirs(own);
            const bool sawParent = theirs.readLastRunDate() == at("2026-12-21T08:00:00Z");
            const std::string key = "writer" + std::to_string(i);
            standIn::plant(own, key, standIn::number(i));
            _exit(sawParent ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto stored = standIn::stored(own);
    EXPECT_EQ(stored.size(), writers + 1u);
    for (int i = 0; i < writers; ++i) {
        EXPECT_EQ(stored.count("writer" + std::to_string(i)), 1u) << i;
    }
    standIn::plant(own, "lastRunDate", standIn::date(absolute(at("2026-12-22T08:00:00Z"))));
    EXPECT_EQ(domain.readLastRunDate(), at("2026-12-21T08:00:00Z"));
    EXPECT_EQ(domain.synchronizeAndReadLastRunDate(), at("2026-12-22T08:00:00Z"));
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
    // A change not synchronized, so that the child that dies leaves no domain behind.
    EXPECT_DEATH(
        {
            const CFStringRef name =
                CFStringCreateWithCString(kCFAllocatorDefault, own.c_str(), kCFStringEncodingUTF8);
            CFPreferencesSetAppValue(CFSTR("lastRunDate"), CFSTR("x"), name);
            const CFPropertyListRef value = CFPreferencesCopyAppValue(CFSTR("lastRunDate"), name);
            static_cast<void>(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)));
        },
        "a date was expected");
}

}  // namespace
