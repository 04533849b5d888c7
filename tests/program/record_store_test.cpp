// The built binary keeps its record in the store of the build, as the sandbox's record helpers
// see it: the record file, or with the Mac's parts the user-defaults domain (the stand-ins' on
// systems without CoreFoundation). Every case has its own home, state directory, TMPDIR and
// domain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/clock.h"
#include "platform/corefoundation/domain_file.h"
#include "platform/system_record.h"
#include "support/build_parts.h"
#include "support/fixed_terminal.h"
#include "support/golden.h"
#include "support/map_environment.h"
#include "support/sandbox_record.h"
#include "support/tovaline_sandbox.h"
#include "update/services.h"
#include "update/tovaline.h"
#include "update/update_fakes.h"

namespace {

using testing_support::nowMilliseconds;
using testing_support::RecordEntries;
using testing_support::RecordValue;

const std::string summary = "1 formula update\n\nInstall updates? [Y/N] ";

class RecordStore : public ::testing::Test, protected testing_support::TovalineSandbox {
protected:
    void SetUp() override {
        writeBrew(
            "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$FAKE_BREW_LOG\"\n"
            "cat \"$FAKE_BREW_REPORT\"\n");
        report(R"({"formulae":[{"name":"a"}],"casks":[]})");
    }

    std::size_t brewCalls() const {
        const std::string log = brewLog();
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
    }

    // Every file under the sandbox's root named `name`.
    std::vector<std::string> filesNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root())) {
            if (entry.path().filename() == name) found.push_back(entry.path().string());
        }
        return found;
    }
};

TEST_F(RecordStore, TheFirstStartOfTheDayChecksAndLaterOnesDoNotUnlessForced) {
    const std::int64_t before = nowMilliseconds();
    EXPECT_EQ(run().out, summary);
    EXPECT_TRUE(record().holdsDateWithin(before, nowMilliseconds()));
    const auto second = run("y\n");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(brewCalls(), 1u);

    const std::int64_t beforeForce = nowMilliseconds();
    const auto forced = run(std::nullopt, {"--force"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out, summary);
    EXPECT_EQ(brewCalls(), 2u);
    EXPECT_TRUE(record().holdsDateWithin(beforeForce, nowMilliseconds()));

    // The record and the lock are where the build keeps them, and nowhere else.
    if (!testing_support::macParts) {
        EXPECT_EQ(filesNamed("tovaline.json"), std::vector<std::string>{recordFilePath()});
        EXPECT_EQ(filesNamed("tovaline.lock"),
                  std::vector<std::string>{state() + "/tovaline.lock"});
        EXPECT_FALSE(std::filesystem::exists(home() + "/Library"));
    } else {
        // The domain is the sandbox's, and its lock is named after it in the user's own
        // temporary directory: neither is under the sandbox's home, state directory or TMPDIR.
        EXPECT_EQ(filesNamed("tovaline.json"), std::vector<std::string>{});
        EXPECT_EQ(filesNamed("tovaline.lock"), std::vector<std::string>{});
        EXPECT_EQ(filesNamed(domain() + ".lock"), std::vector<std::string>{});
        EXPECT_TRUE(std::filesystem::is_regular_file(lockPath())) << lockPath();
        EXPECT_EQ(lockPath(),
                  testing_support::usersTemporaryDirectory() + "/" + domain() + ".lock");
        EXPECT_FALSE(std::filesystem::exists(state()));
        EXPECT_EQ(testing_support::namesIn(home()), std::vector<std::string>{});
        EXPECT_EQ(testing_support::namesIn(temporary()), std::vector<std::string>{});
    }
}

// Another run records the day between this run's first look at the record and its taking of the
// lock: this run then asks brew nothing. The user defaults serve a process the copy of the domain
// that it read at its first look until it synchronizes, so the look after the lock must read the
// record as stored now. This run is this process's, over the store of the build in the sandbox's
// domain; the other is the built binary's.
TEST_F(RecordStore, ARunThatRecordsTheDayBeforeTheLockKeepsAnotherFromAskingBrew) {
    const testing_support::MapEnvironment sandbox({environment.begin(), environment.end()});
    const auto record = platform::systemRecordStore(sandbox);
    platform::SystemClock clock;
    update_fakes::FakeConsole console;
    update_fakes::FakeLock lock;
    update_fakes::FakeProcessRunner brew;
    brew.report = R"({"formulae":[{"name":"a"}],"casks":[]})";
    const testing_support::FixedTerminal terminal;
    update::Services services{console, clock, *record, lock, brew, terminal, sandbox};
    lock.onAcquire = [&] {
        const auto other = run(std::nullopt, {"--force"});
        EXPECT_EQ(other.status, 0);
        EXPECT_EQ(other.out, summary);
    };
    EXPECT_EQ(update::Tovaline{}.run(services), 0);
    EXPECT_EQ(lock.attempts, 1);
    EXPECT_EQ(brew.captured, std::vector<std::vector<std::string>>{});
    EXPECT_EQ(console.out, "");
    EXPECT_EQ(brewCalls(), 1u);
}

TEST_F(RecordStore, ADateOfAnotherDayIsReplacedAndOtherKeysAreKept) {
    record().plant({{"theme", RecordValue::string("dark")},
                    {"lastRunDate", RecordValue::date(nowMilliseconds() - 2 * 86400000LL)}});
    const std::int64_t before = nowMilliseconds();
    EXPECT_EQ(run().out, summary);
    const auto entries = record().read();
    ASSERT_TRUE(entries) << record().where();
    EXPECT_EQ(entries->size(), 2u) << testing_support::describe(*entries);
    EXPECT_EQ(entries->at("theme"), RecordValue::string("dark"));
    EXPECT_TRUE(record().holdsDateWithin(before, nowMilliseconds()));
    EXPECT_EQ(run().out, "");
}

TEST_F(RecordStore, AValueThatIsNoDateCountsAsNoneAndIsReplaced) {
    // As `defaults write tovaline lastRunDate -string today` and the like would leave it.
    const std::int64_t wholeSeconds = nowMilliseconds() / 1000;
    const RecordValue foreigns[] = {
        RecordValue::string("today"),
        RecordValue::number(static_cast<double>(wholeSeconds)),
        RecordValue::boolean(true),
        RecordValue::data("\x41\xd3"),
        RecordValue::dictionary({{"lastRunDate", "today"}}),
        RecordValue::dictionary(),
    };
    for (const auto& foreign : foreigns) {
        SCOPED_TRACE(testing_support::describe({{"lastRunDate", foreign}}));
        record().plantForeign(foreign);
        const std::int64_t before = nowMilliseconds();
        const auto result = run();
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, summary);
        EXPECT_TRUE(record().holdsDateWithin(before, nowMilliseconds()));
        EXPECT_EQ(run().out, "");
    }
    EXPECT_EQ(brewCalls(), std::size(foreigns));
}

TEST_F(RecordStore, WithNoRecordEveryStartIsTheFirst) {
    for (int i = 0; i < 2; ++i) {
        record().remove();
        EXPECT_EQ(run().out, summary);
    }
    EXPECT_EQ(brewCalls(), 2u);
}

#if TOVALINE_MAC_PARTS
// Neither the home nor TMPDIR moves the record or its lock where they are the user defaults: the
// preferences daemon serves the user's domains wherever the home is (CFFIXED_USER_HOME included),
// and the lock lies in the user's own temporary directory, which TMPDIR has no part in.
TEST_F(RecordStore, NeitherTheHomeNorTmpdirMovesTheDomainOrItsLock) {
    const std::string elsewhere = root() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    const std::string tmp = "/tmp/" + domain() + ".lock";
    struct Case {
        const char* name;
        std::map<std::string, std::string> set;
        std::vector<std::string> unset;
    };
    const Case cases[] = {
        {"another home", {{"HOME", elsewhere}, {"CFFIXED_USER_HOME", elsewhere}}, {}},
        {"a shared TMPDIR", {{"TMPDIR", "/tmp"}}, {}},
        {"no TMPDIR", {}, {"TMPDIR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().remove();
        std::filesystem::remove(lockPath());
        auto changed = environment;
        for (const auto& [name, value] : c.set) changed[name] = value;
        for (const auto& name : c.unset) changed.erase(name);
        std::swap(environment, changed);
        const std::int64_t before = nowMilliseconds();
        EXPECT_EQ(run().out, summary);
        EXPECT_EQ(run().out, "");
        std::swap(environment, changed);
        EXPECT_TRUE(record().holdsDateWithin(before, nowMilliseconds()));
        EXPECT_TRUE(std::filesystem::is_regular_file(lockPath())) << lockPath();
        EXPECT_FALSE(std::filesystem::exists(tmp));
        EXPECT_EQ(testing_support::namesIn(elsewhere), std::vector<std::string>{});
        EXPECT_EQ(testing_support::namesIn(temporary()), std::vector<std::string>{});
    }
    EXPECT_EQ(brewCalls(), std::size(cases));
}
#endif

// Against the stand-in for CoreFoundation, where there is no Mac.
#if TOVALINE_MAC_PARTS && !defined(__APPLE__)
// A domain that the preferences store cannot write (the stand-in's, holding what it cannot read,
// which it never writes over, or a directory under its name), no domain at all (no home), or a
// domain named in no form of the tests': the run is silent about it and ends with status 0, and
// every start checks again. A name of no test's form reaches neither the domain it names nor the
// user's own.
TEST_F(RecordStore, AFailedSynchronizeIsSilent) {
    namespace standIn = corefoundation_stand_in;
    const std::string domainFile = *standIn::domainFilePath(standIn::userDirectory(), domain());
    const std::string unreadable = "lastRunDate = today\n";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string left;  // the file that must be as it was, and its contents
        std::string contents;
    };
    const Case cases[] = {
        {"a domain file it cannot read",
         [&] { testing_support::writeFile(domainFile, unreadable, 0600); }, domainFile, unreadable},
        {"a directory under the domain's name",
         [&] { std::filesystem::create_directories(domainFile); }, "", ""},
        {"no home",
         [&] {
             environment.erase("HOME");
             environment.erase("CFFIXED_USER_HOME");
         },
         "", ""},
        {"the user's domain, named",
         [&] { environment[std::string(platform::testDomainVariable)] = "tovaline"; }, "", ""},
        {"another program's domain, named",
         [&] { environment[std::string(platform::testDomainVariable)] = "com.apple.Terminal"; }, "",
         ""},
        {"a test's domain with a slash",
         [&] { environment[std::string(platform::testDomainVariable)] = "tovaline-test-a/b"; }, "",
         ""},
    };
    const auto saved = environment;
    const auto usersDomain =
        standIn::readDomainFile(*standIn::domainFilePath(standIn::userDirectory(), "tovaline"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().remove();
        environment = saved;
        std::filesystem::remove(brewLogPath());
        c.prepare();
        for (int i = 0; i < 2; ++i) {
            const auto result = run("n\n");
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.out, summary);
            EXPECT_EQ(result.err, "");
        }
        EXPECT_EQ(brewCalls(), 2u);
        if (!c.left.empty()) {
            EXPECT_EQ(testing_support::readFile(c.left), c.contents);
        }
    }
    record().remove();
    environment = saved;
    const auto user = standIn::userDirectory();
    EXPECT_FALSE(std::filesystem::exists(*standIn::domainFilePath(user, "com.apple.Terminal")));
    EXPECT_FALSE(std::filesystem::exists(user + "/Library/Preferences/tovaline-test-a"));
    const auto usersDomainAfter =
        standIn::readDomainFile(*standIn::domainFilePath(user, "tovaline"));
    EXPECT_EQ(usersDomainAfter.state, usersDomain.state);
    EXPECT_EQ(usersDomainAfter.domain, usersDomain.domain);
}
#endif

}  // namespace
