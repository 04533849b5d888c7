#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/timestamp.h"
#include "support/run_program.h"

namespace {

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

}  // namespace
