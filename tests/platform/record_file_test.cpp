#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/record_json.h"
#include "platform/state_directory.h"
#include "platform/timestamp.h"
#include "support/map_environment.h"
#include "support/platform_result.h"
#include "support/run_program.h"
#include "support/unprivileged.h"

namespace {

using platform::canonicalRecordFileLastRun;
using platform::RecordFile;
using testing_support::contentsOf;
using testing_support::namesIn;
using testing_support::succeeded;
using testing_support::TemporaryDirectory;
using testing_support::writeFile;

// The quarter of a second is there so that a store or read that dropped the milliseconds would
// fail the comparisons.
const std::int64_t now = *platform::parseTimestamp("2026-12-22T11:00:00.250Z");
// 43 bytes with the line feed: the text stored when there are no earlier contents to keep.
const std::string freshRecord = "{\"lastRunDate\":\"2026-12-22T11:00:00.250Z\"}\n";

TEST(RecordFile, AbsentThenStoredThenRead) {
    TemporaryDirectory temporary;
    const std::string directory = temporary.path() + "/state";
    RecordFile record(directory);
    EXPECT_EQ(record.readLastRunDate(), std::nullopt);
    EXPECT_TRUE(succeeded(record.setLastRunDate(now)));
    EXPECT_EQ(contentsOf(directory + "/tovaline.json"), freshRecord);
    EXPECT_EQ(record.readLastRunDate(), now);
    EXPECT_EQ(RecordFile(directory).readLastRunDate(), now);
}

TEST(RecordFile, TheUsersOwnMembersAreKept) {
    TemporaryDirectory temporary;
    const std::string path = temporary.path() + "/tovaline.json";
    writeFile(path, "{\n  \"n\": 1.0,\n  \"lastRunDate\": \"2001-01-01T00:00:00Z\"\n}\n");
    RecordFile record(temporary.path());
    ASSERT_TRUE(succeeded(record.setLastRunDate(now)));
    EXPECT_EQ(contentsOf(path),
              "{\n  \"n\": 1.0,\n  \"lastRunDate\": \"2026-12-22T11:00:00.250Z\"\n}\n");
}

TEST(RecordFile, WithoutADirectoryThereIsNoRecord) {
    RecordFile record(std::nullopt);
    EXPECT_EQ(record.readLastRunDate(), std::nullopt);
    EXPECT_FALSE(record.setLastRunDate(now));
}

TEST(RecordFile, WhatCannotBeReadIsReplacedAndWhatMayBeDataIsLeft) {
    TemporaryDirectory temporary;
    const std::string path = temporary.path() + "/tovaline.json";
    const std::string large(platform::StateFile::largest + 1, ' ');
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool replaced;
    };
    const Case cases[] = {
        {"a FIFO", [&] { mkfifo(path.c_str(), 0600); }, true},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/zero", path); }, true},
        {"a dangling link", [&] { std::filesystem::create_symlink("nowhere", path); }, true},
        {"a file larger than a record", [&] { writeFile(path, large + "{}"); }, false},
        {"a directory", [&] { std::filesystem::create_directory(path); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        c.plant();
        RecordFile record(temporary.path());
        EXPECT_EQ(record.readLastRunDate(), std::nullopt);
        EXPECT_EQ(record.setLastRunDate(now).ok(), c.replaced);
        if (c.replaced) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
            EXPECT_EQ(record.readLastRunDate(), now);
        } else {
            EXPECT_EQ(record.readLastRunDate(), std::nullopt);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(temporary.path() + "/nowhere"));
    std::filesystem::remove_all(path);
    writeFile(path, large + "{}");
    EXPECT_FALSE(RecordFile(temporary.path()).setLastRunDate(now));
    EXPECT_EQ(contentsOf(path), large + "{}");
}

TEST(RecordFile, ARecordKeptElsewhereIsWrittenThroughItsLink) {
    // The user keeps the file in another folder (synced, a dotfiles tree) and links to it: the
    // file there gets the new date, and the link stays a link.
    struct Case {
        const char* name;
        std::string link;     // what the link under the record's name holds
        std::string between;  // a second link on the way, when not empty
    };
    const Case cases[] = {
        {"an absolute link", "{elsewhere}/real.json", ""},
        {"a relative link", "../elsewhere/real.json", ""},
        {"a link to a link", "{elsewhere}/between.json", "real.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory temporary;
        const std::string state = temporary.path() + "/state";
        const std::string elsewhere = temporary.path() + "/elsewhere";
        std::filesystem::create_directories(state);
        const std::string real = elsewhere + "/real.json";
        writeFile(real, "{\"theme\": \"dark\", \"lastRunDate\": \"2001-01-01T00:00:00Z\"}\n", 0644);
        std::string link = c.link;
        if (link.starts_with("{elsewhere}")) link.replace(0, 11, elsewhere);
        std::filesystem::create_symlink(link, state + "/tovaline.json");
        if (!c.between.empty())
            std::filesystem::create_symlink(c.between, elsewhere + "/between.json");

        RecordFile record(state);
        EXPECT_EQ(record.readLastRunDate(), *platform::parseTimestamp("2001-01-01T00:00:00Z"));
        ASSERT_TRUE(succeeded(record.setLastRunDate(now)));
        EXPECT_TRUE(std::filesystem::is_symlink(state + "/tovaline.json"));
        EXPECT_EQ(std::filesystem::read_symlink(state + "/tovaline.json"), link);
        EXPECT_EQ(contentsOf(real),
                  "{\"theme\": \"dark\", \"lastRunDate\": \"2026-12-22T11:00:00.250Z\"}\n");
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(real)));
        // With the mode it had, which the user gave it.
        EXPECT_EQ(std::filesystem::status(real).permissions(),
                  static_cast<std::filesystem::perms>(0644));
        EXPECT_EQ(record.readLastRunDate(), now);
        // No temporary file stays behind, here or there.
        EXPECT_EQ(namesIn(state), std::vector<std::string>{"tovaline.json"});
        const std::vector<std::string> there =
            c.between.empty() ? std::vector<std::string>{"real.json"}
                              : std::vector<std::string>{"between.json", "real.json"};
        EXPECT_EQ(namesIn(elsewhere), there);
    }
}

TEST(RecordFile, ARecordThatTheNewDateWouldMakeTooLargeIsLeftAsItIs) {
    // Written, it would be refused by the next read, and never replaced again.
    TemporaryDirectory temporary;
    const std::string path = temporary.path() + "/tovaline.json";
    const std::size_t limit = platform::StateFile::largest;
    // A record of `size` bytes: `member` (if any), then a string member that fills the rest.
    const auto padded = [](std::size_t size, const std::string& member) {
        const std::string before = "{" + (member.empty() ? "" : member + ",") + R"("x":")";
        return before + std::string(size - before.size() - 2, 'a') + "\"}";
    };
    const std::string old = R"("lastRunDate":"2001-01-01T00:00:00Z")";
    struct Case {
        const char* name;
        std::string record;
        bool replaced;
    };
    const Case cases[] = {
        {"no date, growing past the limit", padded(limit - 10, ""), false},
        {"a date, at the limit, growing past it", padded(limit, old), false},
        {"no date, growing to the limit exactly", padded(limit - 41, ""), true},
        {"a date, short of the limit, growing to it", padded(limit - 4, old), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.record, 0600);
        RecordFile record(temporary.path());
        const auto written = platform::recordWithLastRun(c.record, now);
        EXPECT_EQ(written.size() <= limit, c.replaced) << written.size();
        const auto stored = record.setLastRunDate(now);
        if (c.replaced) {
            EXPECT_TRUE(succeeded(stored));
            EXPECT_EQ(contentsOf(path), written);
            EXPECT_EQ(record.readLastRunDate(), now);
        } else {
            ASSERT_FALSE(stored);
            EXPECT_EQ(stored.error().code, EFBIG);
            EXPECT_TRUE(contentsOf(path) == c.record);
        }
        EXPECT_EQ(namesIn(temporary.path()), std::vector<std::string>{"tovaline.json"});
    }
}

TEST(RecordFile, ARecordThatCannotBeReadIsNotWritten) {
    // It may hold the user's keys (root's, left by `sudo -E tovaline`, say): written whole, they
    // would be lost. Every start checks instead, in a directory that can be written or not.
    const auto skipped = testing_support::runUnprivileged([] {
        TemporaryDirectory temporary;
        const std::string path = temporary.path() + "/tovaline.json";
        const std::string theirs = R"({"theme":"dark","lastRunDate":"2026-12-22T10:00:00Z"})";
        writeFile(path, theirs, 0000);
        for (const unsigned directoryMode : {0700u, 0500u}) {
            SCOPED_TRACE(directoryMode);
            chmod(temporary.path().c_str(), directoryMode);
            RecordFile record(temporary.path());
            EXPECT_EQ(record.readLastRunDate(), std::nullopt);
            const auto stored = record.setLastRunDate(now);
            ASSERT_FALSE(stored);
            EXPECT_EQ(stored.error().code, EACCES);
            chmod(temporary.path().c_str(), 0700);
        }
        chmod(path.c_str(), 0600);
        EXPECT_EQ(contentsOf(path), theirs);
        EXPECT_EQ(namesIn(temporary.path()), std::vector<std::string>{"tovaline.json"});
    });
    if (skipped) GTEST_SKIP() << *skipped;
}

// The quick look at the record reads a date only from the form written whole, and then the one
// that RecordFile reads; everything else it leaves alone, waiting for nothing.
TEST(RecordFile, TheQuickLookReadsTheFormWrittenWholeAndNothingElse) {
    TemporaryDirectory temporary;
    const std::string path = temporary.path() + "/tovaline.json";
    const std::string elsewhere = temporary.path() + "/elsewhere";
    const auto plant = [&](std::string text) { return [&, text] { writeFile(path, text); }; };
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool read;
    };
    const Case cases[] = {
        {"written whole", plant(freshRecord), true},
        {"a link to one written whole",
         [&] {
             writeFile(elsewhere, freshRecord);
             std::filesystem::create_symlink("elsewhere", path);
         },
         true},
        {"without the line feed", plant(freshRecord.substr(0, freshRecord.size() - 1)), false},
        {"pretty-printed", plant("{\n  \"lastRunDate\": \"2026-12-22T11:00:00.250Z\"\n}\n"), false},
        {"with a member of the user's",
         plant("{\"theme\":\"dark\",\"lastRunDate\":\"2026-12-22T11:00:00.250Z\"}\n"), false},
        {"truncated", plant(freshRecord.substr(0, 30)), false},
        {"grown", plant(freshRecord + freshRecord), false},
        {"empty", plant(""), false},
        {"missing", [] {}, false},
        {"a directory", [&] { std::filesystem::create_directory(path); }, false},
        {"a FIFO", [&] { mkfifo(path.c_str(), 0600); }, false},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/zero", path); }, false},
        {"a dangling link", [&] { std::filesystem::create_symlink("nowhere", path); }, false},
        {"a link to itself", [&] { std::filesystem::create_symlink("tovaline.json", path); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(elsewhere);
        c.plant();
        const auto quick = canonicalRecordFileLastRun(temporary.path(), std::nullopt);
        EXPECT_EQ(quick, c.read ? std::optional(now) : std::nullopt);
        if (quick) {
            EXPECT_EQ(quick, RecordFile(temporary.path()).readLastRunDate());
        }
    }
    // A record its owner may not read, where permissions bind: then neither reads it.
    std::filesystem::remove_all(path);
    writeFile(path, freshRecord, 0000);
    EXPECT_EQ(canonicalRecordFileLastRun(temporary.path(), std::nullopt),
              RecordFile(temporary.path()).readLastRunDate());
}

// The quick look finds the record where the state directory is, by the same rule.
TEST(RecordFile, TheQuickLookLooksWhereTheRecordIs) {
    TemporaryDirectory temporary;
    const std::string xdg = temporary.path() + "/xdg";
    const std::string home = temporary.path() + "/home";
    writeFile(xdg + "/tovaline.json", freshRecord);
    // Another day under HOME, so that a look in the wrong place shows.
    writeFile(home + "/.local/state/tovaline.json",
              "{\"lastRunDate\":\"2001-01-01T00:00:00.000Z\"}\n");
    const std::string tooLong = "/" + std::string(5000, 'x');
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
    };
    const Case cases[] = {
        {xdg, home},
        {"", home},
        {"xdg", home},
        {std::nullopt, home},
        {std::nullopt, home + "/"},
        {xdg, std::nullopt},
        {"xdg", "home"},
        {std::nullopt, std::nullopt},
        {tooLong, home},
        {tooLong, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("<unset>").substr(0, 80) + " " + c.home.value_or("<unset>"));
        testing_support::MapEnvironment environment;
        if (c.xdg) environment.set("XDG_STATE_HOME", *c.xdg);
        if (c.home) environment.set("HOME", *c.home);
        const auto directory = platform::stateDirectory(environment);
        const auto quick = canonicalRecordFileLastRun(c.xdg, c.home);
        EXPECT_EQ(quick, RecordFile(directory).readLastRunDate());
        EXPECT_EQ(quick.has_value(), directory.has_value() && directory != tooLong);
    }
}

TEST(RecordFile, TheQuickLookTakesEveryPathTheSystemOpens) {
    // Its buffer holds a path of 4095 bytes and the terminating zero, the longest that open(2)
    // takes: such a record is read, and one byte more is left to the reader, without a byte
    // written past the buffer (which the sanitizers would catch).
    TemporaryDirectory temporary;
    const std::string name = "/tovaline.json";
    std::string xdg = temporary.path();
    while (xdg.size() + name.size() < 4095) {
        xdg +=
            "/" + std::string(std::min<std::size_t>(200, 4095 - name.size() - xdg.size() - 1), 'd');
    }
    ASSERT_EQ(xdg.size() + name.size(), 4095u);
    std::filesystem::create_directories(xdg);
    writeFile(xdg + name, freshRecord);
    EXPECT_EQ(canonicalRecordFileLastRun(xdg, std::nullopt), RecordFile(xdg).readLastRunDate());
    EXPECT_NE(canonicalRecordFileLastRun(xdg, std::nullopt), std::nullopt);
    EXPECT_EQ(canonicalRecordFileLastRun(xdg + "e", std::nullopt), std::nullopt);  // 4096
}

}  // namespace
