#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/environment.h"
#include "platform/state_directory.h"
#include "platform/timestamp.h"
#include "support/run_program.h"

namespace {

using platform::lastRunDateAsWritten;
using platform::RecordFile;
using testing_support::TemporaryDirectory;
using testing_support::writeFile;

const std::int64_t now = *platform::parseTimestamp("2026-12-22T11:00:00.250Z");
const std::string freshRecord = "{\"lastRunDate\":\"2026-12-22T11:00:00.250Z\"}\n";

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(RecordFile, AbsentThenStoredThenRead) {
    TemporaryDirectory temporary;
    const std::string directory = temporary.path() + "/state";
    RecordFile record(directory);
    EXPECT_EQ(record.lastRunDate(), std::nullopt);
    EXPECT_EQ(record.setLastRunDate(now), std::nullopt);
    EXPECT_EQ(contentsOf(directory + "/tovaline.json"), freshRecord);
    EXPECT_EQ(record.lastRunDate(), now);
    EXPECT_EQ(RecordFile(directory).lastRunDate(), now);
}

TEST(RecordFile, TheUsersOwnMembersAreKept) {
    TemporaryDirectory temporary;
    const std::string path = temporary.path() + "/tovaline.json";
    writeFile(path, "{\n  \"n\": 1.0,\n  \"lastRunDate\": \"2001-01-01T00:00:00Z\"\n}\n");
    RecordFile record(temporary.path());
    ASSERT_EQ(record.setLastRunDate(now), std::nullopt);
    EXPECT_EQ(contentsOf(path),
              "{\n  \"n\": 1.0,\n  \"lastRunDate\": \"2026-12-22T11:00:00.250Z\"\n}\n");
}

TEST(RecordFile, WithoutADirectoryThereIsNoRecord) {
    RecordFile record(std::nullopt);
    EXPECT_EQ(record.lastRunDate(), std::nullopt);
    EXPECT_NE(record.setLastRunDate(now), std::nullopt);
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
        EXPECT_EQ(record.lastRunDate(), std::nullopt);
        EXPECT_EQ(record.setLastRunDate(now) == std::nullopt, c.replaced);
        if (c.replaced) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
            EXPECT_EQ(record.lastRunDate(), now);
        } else {
            EXPECT_EQ(record.lastRunDate(), std::nullopt);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(temporary.path() + "/nowhere"));
    std::filesystem::remove_all(path);
    writeFile(path, large + "{}");
    EXPECT_NE(RecordFile(temporary.path()).setLastRunDate(now), std::nullopt);
    EXPECT_EQ(contentsOf(path), large + "{}");
}

TEST(RecordFile, AnUnreadableRecordIsReplacedWhereTheDirectoryCanBeWritten) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TemporaryDirectory temporary;
    const std::string path = temporary.path() + "/tovaline.json";
    writeFile(path, R"({"lastRunDate":"2026-12-22T10:00:00Z"})", 0000);
    RecordFile record(temporary.path());
    EXPECT_EQ(record.lastRunDate(), std::nullopt);
    chmod(temporary.path().c_str(), 0500);
    EXPECT_NE(record.setLastRunDate(now), std::nullopt);
    chmod(temporary.path().c_str(), 0700);
    chmod(path.c_str(), 0600);
    EXPECT_EQ(contentsOf(path), R"({"lastRunDate":"2026-12-22T10:00:00Z"})");
    chmod(path.c_str(), 0000);
    EXPECT_EQ(record.setLastRunDate(now), std::nullopt);
    EXPECT_EQ(contentsOf(path), freshRecord);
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
        const auto quick = lastRunDateAsWritten(temporary.path(), std::nullopt);
        EXPECT_EQ(quick, c.read ? std::optional(now) : std::nullopt);
        if (quick) {
            EXPECT_EQ(quick, RecordFile(temporary.path()).lastRunDate());
        }
    }
    // A record its owner may not read, where permissions bind: then neither reads it.
    std::filesystem::remove_all(path);
    writeFile(path, freshRecord, 0000);
    EXPECT_EQ(lastRunDateAsWritten(temporary.path(), std::nullopt),
              RecordFile(temporary.path()).lastRunDate());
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
        platform::MapEnvironment environment;
        if (c.xdg) environment.set("XDG_STATE_HOME", *c.xdg);
        if (c.home) environment.set("HOME", *c.home);
        const auto directory = platform::stateDirectory(environment);
        const auto quick = lastRunDateAsWritten(c.xdg, c.home);
        EXPECT_EQ(quick, RecordFile(directory).lastRunDate());
        EXPECT_EQ(quick.has_value(), directory.has_value() && directory != tooLong);
    }
}

}  // namespace
