// The built binary keeps its record in the store of the build, as the sandbox's record helpers
// see it: the record file, or the user-defaults domain (the stand-in's on systems without
// CoreFoundation). Every case has its own home, state directory and TMPDIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/corefoundation/domain_file.h"
#include "platform/record_store_choice.h"
#include "support/golden.h"
#include "support/sandbox_record.h"
#include "support/tovaline_sandbox.h"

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
    if (platform::recordIsAFile) {
        EXPECT_EQ(filesNamed("tovaline.json"), std::vector<std::string>{recordFilePath()});
        EXPECT_EQ(filesNamed("tovaline.lock"),
                  std::vector<std::string>{state() + "/tovaline.lock"});
        EXPECT_FALSE(std::filesystem::exists(home() + "/Library"));
    } else {
        EXPECT_EQ(filesNamed("tovaline.json"), std::vector<std::string>{});
        EXPECT_EQ(filesNamed("tovaline.lock"),
                  std::vector<std::string>{temporary() + "/tovaline.lock"});
        EXPECT_FALSE(std::filesystem::exists(state()));
    }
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
    const RecordValue foreigns[] = {
        RecordValue::string("today"),
        RecordValue::number(static_cast<double>(nowMilliseconds() / 1000)),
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

#if !TOVALINE_RECORD_IS_A_FILE && !defined(__APPLE__)
// A domain that the preferences store cannot write (the stand-in's, holding what it cannot read,
// which it never writes over, or with a file where its directory would be), or no domain at all
// (no home): the run is silent about it and ends with status 0, and every start checks again.
TEST_F(RecordStore, AFailedSynchronizeIsSilent) {
    const std::string domain = *corefoundation_stand_in::domainFilePath(home(), "tovaline");
    const std::string unreadable = "lastRunDate = today\n";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string left;  // the file that must be as it was, and its contents
        std::string contents;
    };
    const Case cases[] = {
        {"a domain file it cannot read",
         [&] { testing_support::writeFile(domain, unreadable, 0600); }, domain, unreadable},
        {"a file where Library would be",
         [&] { testing_support::writeFile(home() + "/Library", "mine\n"); }, home() + "/Library",
         "mine\n"},
        {"no home",
         [&] {
             environment.erase("HOME");
             environment.erase("CFFIXED_USER_HOME");
         },
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home());
        std::filesystem::create_directories(home());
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
}
#endif

}  // namespace
