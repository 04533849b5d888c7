#include "platform/state_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/state_directory.h"
#include "support/map_environment.h"
#include "support/platform_result.h"
#include "support/run_program.h"
#include "support/unprivileged.h"

namespace {

using platform::stateDirectory;
using platform::StateFile;
using testing_support::MapEnvironment;
using testing_support::succeeded;
using testing_support::TemporaryDirectory;

// What rewrite makes of every file: the bytes it was given and "+".
std::string appended(std::string_view bytes) { return std::string(bytes) + "+"; }

// The mask drops the file type and keeps the permission, set-id and sticky bits. If stat fails the
// structure is still zeroed, so the result is 0 and the failure is reported with the path.
unsigned modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(StateDirectory, FromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string, std::less<>> variables;
        std::optional<std::string> directory;
    };
    // An absolute XDG_STATE_HOME wins and is used as it is. Empty or relative, it counts as unset,
    // and HOME with "/.local/state" takes its place, under the same demand for an absolute path.
    // The slash at the end of "/home/u/" is not doubled. With neither usable there is no
    // directory.
    const Case cases[] = {
        {{{"XDG_STATE_HOME", "/x/state"}, {"HOME", "/home/u"}}, "/x/state"},
        {{{"XDG_STATE_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/state"},
        {{{"XDG_STATE_HOME", "relative/state"}, {"HOME", "/home/u/"}}, "/home/u/.local/state"},
        {{{"HOME", "/home/u"}}, "/home/u/.local/state"},
        {{{"XDG_STATE_HOME", "/x"}}, "/x"},
        {{}, std::nullopt},
        {{{"HOME", ""}}, std::nullopt},
        {{{"HOME", "home/u"}}, std::nullopt},
        {{{"XDG_STATE_HOME", "state"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stateDirectory(MapEnvironment(c.variables)), c.directory)
            << c.directory.value_or("<none>");
    }
}

// A mkdir(2) that fails with refusedWith, whether the directory is there or not, as systems may
// for a parent that cannot be written.
int refusedWith = 0;
int refusingMkdir(const char*, mode_t) {
    errno = refusedWith;
    return -1;
}

TEST(StateDirectory, AnExistingDirectoryIsThereWhateverErrorMakingItAgainGives) {
    TemporaryDirectory temporary;
    const std::string existing = temporary.path() + "/home/.local/state";
    std::filesystem::create_directories(existing);
    testing_support::writeFile(temporary.path() + "/file", "");
    for (const int code : {EEXIST, EACCES, EROFS, EPERM}) {
        SCOPED_TRACE(code);
        refusedWith = code;
        EXPECT_TRUE(succeeded(platform::makeDirectories(existing, refusingMkdir)));
        // Where it is not there, the failure is mkdir's own.
        const auto missing = platform::makeDirectories(existing + "/new/deeper", refusingMkdir);
        ASSERT_FALSE(missing);
        if (code == EEXIST) {
            EXPECT_EQ(missing.error().operation, "stat");
            EXPECT_EQ(missing.error().code, ENOENT);
        } else {
            EXPECT_EQ(missing.error().operation, "mkdir");
            EXPECT_EQ(missing.error().path, existing + "/new");
            EXPECT_EQ(missing.error().code, code);
        }
        // A file is no directory, whatever mkdir says.
        EXPECT_FALSE(platform::makeDirectories(temporary.path() + "/file", refusingMkdir));
    }
}

TEST(StateFile, MissingThenWrittenThenReplaced) {
    TemporaryDirectory temporary;
    const std::string directory = temporary.path() + "/home/.local/state";
    StateFile file(directory, "tovaline.json");
    const auto missing = file.read();
    ASSERT_TRUE(succeeded(missing));
    EXPECT_EQ(*missing, std::nullopt);

    ASSERT_TRUE(succeeded(file.replace("{\"a\":1}\n")));
    const auto contents = file.read();
    ASSERT_TRUE(succeeded(contents));
    EXPECT_EQ(*contents, "{\"a\":1}\n");
    EXPECT_EQ(modeOf(directory + "/tovaline.json"), 0600u);
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(temporary.path() + "/home/.local"), 0700u);

    ASSERT_TRUE(succeeded(file.rewrite(appended)));
    EXPECT_EQ(*file.read(), "{\"a\":1}\n+");
    // Nothing but the file itself is left behind.
    EXPECT_EQ(testing_support::namesIn(directory), std::vector<std::string>{"tovaline.json"});
}

TEST(StateFile, AnExistingDirectoryKeepsItsMode) {
    TemporaryDirectory temporary;
    const std::string directory = temporary.path() + "/state";
    std::filesystem::create_directory(directory);
    chmod(directory.c_str(), 0755);
    StateFile file(directory, "tovaline.json");
    ASSERT_TRUE(succeeded(file.replace("x")));
    EXPECT_EQ(modeOf(directory), 0755u);
}

TEST(StateFile, ReplacingGoesThroughANewFile) {
    // A reader holding the old file keeps seeing the old contents: the new contents arrive by
    // rename, never by rewriting the old file in place.
    TemporaryDirectory temporary;
    StateFile file(temporary.path(), "tovaline.json");
    ASSERT_TRUE(succeeded(file.replace("old")));
    const std::string path = temporary.path() + "/tovaline.json";
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_TRUE(succeeded(file.replace("new")));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST(StateFile, WithoutADirectoryNothingIsReadOrWritten) {
    StateFile file(std::nullopt, "tovaline.json");
    EXPECT_FALSE(file.read());
    EXPECT_FALSE(file.replace("x"));
    EXPECT_FALSE(file.rewrite(appended));
}

TEST(StateFile, FailuresAreValues) {
    const auto skipped = testing_support::runUnprivileged([] {
        TemporaryDirectory temporary;
        const std::string locked = temporary.path() + "/locked";
        std::filesystem::create_directory(locked);
        testing_support::writeFile(locked + "/tovaline.json", "{}", 0000);
        StateFile unreadable(locked, "tovaline.json");
        const auto contents = unreadable.read();
        ASSERT_FALSE(contents);
        EXPECT_EQ(contents.error().code, EACCES);
        // What its owner wrote there may be anything: it is not written over.
        const auto rewritten = unreadable.rewrite(appended);
        ASSERT_FALSE(rewritten);
        EXPECT_EQ(rewritten.error().code, EACCES);
        chmod((locked + "/tovaline.json").c_str(), 0600);
        EXPECT_EQ(testing_support::contentsOf(locked + "/tovaline.json"), "{}");
        chmod(locked.c_str(), 0500);
        StateFile unwritable(locked, "other.json");
        const auto written = unwritable.replace("x");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, EACCES);
        chmod(locked.c_str(), 0700);
    });
    if (skipped) GTEST_SKIP() << *skipped;
}

TEST(StateFile, ADirectoryThatCannotBeMadeIsAFailure) {
    TemporaryDirectory temporary;
    testing_support::writeFile(temporary.path() + "/file", "");
    StateFile file(temporary.path() + "/file/state", "tovaline.json");
    // Read as missing (ENOTDIR), so that a run goes on to write it, which then fails.
    const auto contents = file.read();
    ASSERT_TRUE(succeeded(contents));
    EXPECT_EQ(*contents, std::nullopt);
    const auto written = file.rewrite(appended);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().path, temporary.path() + "/file/state");
}

TEST(StateFile, WhatIsNoStateFileIsNotRead) {
    // A directory or a file larger than any state file cannot be replaced by one (or may be
    // someone's data); a FIFO or a device has no contents to read, and would hang or never end,
    // but a state file may take its place, and so may a link in a loop.
    TemporaryDirectory temporary;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
        int error;       // why the bytes cannot be had; 0 where they can
        bool rewritten;  // where they cannot: whether a state file takes its place
    };
    const Case cases[] = {
        {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); },
         EISDIR, false},
        {"a file over the limit",
         [](const std::string& path) {
             testing_support::writeFile(path, std::string(StateFile::largest + 1, ' '));
         },
         EFBIG, false},
        {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, EINVAL, true},
        {"a link to itself",
         [](const std::string& path) { std::filesystem::create_symlink("tovaline.json", path); },
         ELOOP, true},
        {"a link to a device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         EINVAL, true},
        {"a file at the limit",
         [](const std::string& path) {
             testing_support::writeFile(path, std::string(StateFile::largest, ' '));
         },
         0, false},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // A file whose reading fails (EIO) may hold anything: on Linux, memory that a process has
    // not mapped reads so.
    if (access("/proc/self/mem", R_OK) == 0) {
        all.push_back({"a file whose reading fails",
                       [](const std::string& path) {
                           std::filesystem::create_symlink("/proc/self/mem", path);
                       },
                       EIO, false});
    }
    for (const auto& c : all) {
        SCOPED_TRACE(c.name);
        const std::string path = temporary.path() + "/tovaline.json";
        std::filesystem::remove_all(path);
        c.plant(path);
        const StateFile file(temporary.path(), "tovaline.json");
        const auto contents = file.read();
        if (c.error == 0) {
            ASSERT_TRUE(succeeded(contents));
            EXPECT_EQ(contents->value_or("").size(), StateFile::largest);
            continue;
        }
        ASSERT_FALSE(contents);
        EXPECT_EQ(contents.error().code, c.error);
        // What cannot be read is written from nothing; what may be data is left, with the
        // failure of reading it.
        const auto written = file.rewrite(appended);
        EXPECT_EQ(written.ok(), c.rewritten);
        if (c.rewritten) {
            EXPECT_EQ(*file.read(), "+");
        } else {
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().code, c.error);
        }
    }
}

TEST(StateFile, TheNewFileKeepsTheModeOfTheOneItReplaces) {
    // With reading and writing always left to its owner, who must be able to read it next time.
    TemporaryDirectory temporary;
    const std::string path = temporary.path() + "/tovaline.json";
    struct Case {
        std::optional<unsigned> before;  // nothing: there is no file yet
        unsigned after;
    };
    const Case cases[] = {
        {std::nullopt, 0600}, {0600, 0600}, {0644, 0644}, {0640, 0640},
        {0755, 0755},         {0400, 0600}, {0200, 0600}, {0000, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before ? std::to_string(*c.before) : "none");
        std::filesystem::remove(path);
        if (c.before) testing_support::writeFile(path, "old", *c.before);
        ASSERT_TRUE(succeeded(StateFile(temporary.path(), "tovaline.json").replace("new")));
        EXPECT_EQ(modeOf(path), c.after);
    }
}

TEST(StateFile, OnlyItsOwnAbandonedTemporaryFilesAreRemoved) {
    // Another program's file of the same form beside it, or one that only looks like ours, may
    // be someone's data: only the writer's own leftovers, once old, go.
    TemporaryDirectory temporary;
    const std::string directory = temporary.path();
    const std::vector<std::string> others = {
        "settings.json.partial-abcdef",   // another program's, of the same length
        "tovaline.json.partial-abcdefg",  // one letter too many
        "tovaline.json.partia-abcdefg",   // not the writer's suffix
        "xtovaline.json.partial-abcde",
    };
    for (const auto& name : others) testing_support::writeFile(directory + "/" + name, "data");
    testing_support::writeFile(directory + "/tovaline.json.partial-abcdef", "");
    testing_support::writeFile(directory + "/tovaline.json.partial-recent", "");
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const auto& name : others) {
        ASSERT_EQ(utimensat(AT_FDCWD, (directory + "/" + name).c_str(), anHourAgo, 0), 0);
    }
    ASSERT_EQ(
        utimensat(AT_FDCWD, (directory + "/tovaline.json.partial-abcdef").c_str(), anHourAgo, 0),
        0);
    ASSERT_TRUE(succeeded(StateFile(directory, "tovaline.json").replace("new")));
    std::vector<std::string> expected = others;
    expected.push_back("tovaline.json");
    expected.push_back("tovaline.json.partial-recent");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing_support::namesIn(directory), expected);
}

TEST(StateFile, AFailedRenameLeavesNoTemporaryFileBehind) {
    // A directory with something in it under the name: the rename over it fails, at every
    // write, and each would otherwise leave a file.
    TemporaryDirectory temporary;
    const std::string directory = temporary.path();
    std::filesystem::create_directories(directory + "/tovaline.json/inside");
    for (int write = 0; write < 2; ++write) {
        const auto written = StateFile(directory, "tovaline.json").replace("new");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().operation, "rename");
    }
    EXPECT_EQ(testing_support::namesIn(directory), std::vector<std::string>{"tovaline.json"});
}

// The calls of replace() failing as the system's may fail.
ssize_t failingWrite(int, const void*, std::size_t) {
    errno = EIO;
    return -1;
}
// As under a limit of 20 bytes on the size of a file (RLIMIT_FSIZE, with SIGXFSZ ignored): the
// write that reaches past it is cut short there, and the next one refused.
ssize_t writeUpToTwentyBytes(int fd, const void* bytes, std::size_t size) {
    constexpr off_t limit = 20;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= limit) {
        errno = EFBIG;
        return -1;
    }
    return write(fd, bytes, std::min(size, static_cast<std::size_t>(limit - at)));
}
ssize_t writeSevenBytesAtATime(int fd, const void* bytes, std::size_t size) {
    return write(fd, bytes, std::min<std::size_t>(size, 7));
}
platform::Status failingFlush(int) { return platform::SystemError{"fsync", {}, EIO}; }
int failingClose(int fd) {
    close(fd);
    errno = EIO;
    return -1;
}
int failingRename(const char*, const char*) {
    errno = EIO;
    return -1;
}

TEST(StateFile, AReplaceThatFailsAnywhereLeavesTheOldFileAndNoTemporaryOne) {
    // Renamed into place after a failure, the new file could be short or lost with the power.
    const platform::ReplaceCalls& system = platform::systemReplaceCalls();
    struct Case {
        const char* name;
        platform::ReplaceCalls calls;
        const char*
            failed;  // the operation named, and its error; nothing where the file is in place
        int code;
    };
    const Case cases[] = {
        {"write fails", {failingWrite, system.flush, system.close, system.rename}, "write", EIO},
        {"a short write, then the size limit",
         {writeUpToTwentyBytes, system.flush, system.close, system.rename},
         "write",
         EFBIG},
        {"fsync fails", {system.write, failingFlush, system.close, system.rename}, "fsync", EIO},
        {"close fails", {system.write, system.flush, failingClose, system.rename}, "close", EIO},
        {"rename fails", {system.write, system.flush, system.close, failingRename}, "rename", EIO},
        {"short writes that add up",
         {writeSevenBytesAtATime, system.flush, system.close, system.rename},
         nullptr,
         0},
    };
    const std::string old = R"({"theme":"dark","lastRunDate":"2026-12-21T08:00:00.000Z"})";
    const std::string next = R"({"theme":"dark","lastRunDate":"2026-12-22T08:00:00.000Z"})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory temporary;
        const std::string path = temporary.path() + "/tovaline.json";
        testing_support::writeFile(path, old, 0600);
        const auto replaced = StateFile(temporary.path(), "tovaline.json", c.calls).replace(next);
        if (c.failed == nullptr) {
            EXPECT_TRUE(succeeded(replaced));
            EXPECT_EQ(testing_support::contentsOf(path), next);
        } else {
            ASSERT_FALSE(replaced);
            EXPECT_EQ(replaced.error().operation, c.failed);
            EXPECT_EQ(replaced.error().code, c.code);
            EXPECT_EQ(testing_support::contentsOf(path), old);
        }
        EXPECT_EQ(testing_support::namesIn(temporary.path()),
                  std::vector<std::string>{"tovaline.json"});
    }
}

// Whose a file is, and its mode.
struct Ownership {
    uid_t user;
    gid_t group;
    unsigned mode;
    friend bool operator==(const Ownership&, const Ownership&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Ownership& o) {
        return out << o.user << ":" << o.group << " " << std::oct << o.mode << std::dec;
    }
};

Ownership ownershipOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return {status.st_uid, status.st_gid, status.st_mode & 07777};
}

TEST(StateFile, AsRootWhatItMakesAndReplacesInAUsersDirectoryStaysTheirs) {
    // A run under `sudo -E` must leave the user nothing they cannot read, replace or remove:
    // what it makes is the owner's of the directory it is made in, and the file it replaces keeps
    // its owner and group. The users need not exist.
    if (geteuid() != 0) GTEST_SKIP() << "giving files away takes root";
    constexpr uid_t user = 4242;
    constexpr gid_t group = 4343;
    TemporaryDirectory temporary;
    const std::string home = temporary.path() + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0750), 0);
    ASSERT_EQ(chown(home.c_str(), user, group), 0);
    const std::string directory = home + "/.local/state";
    const std::string path = directory + "/tovaline.json";
    ASSERT_TRUE(succeeded(StateFile(directory, "tovaline.json").replace("new")));
    EXPECT_EQ(ownershipOf(home + "/.local"), (Ownership{user, group, 0700}));
    EXPECT_EQ(ownershipOf(directory), (Ownership{user, group, 0700}));
    EXPECT_EQ(ownershipOf(path), (Ownership{user, group, 0600}));

    const Ownership replaced[] = {
        {user, group, 0640},  // the user's own
        {4545, 4646, 0600},   // another user's, in this user's directory
        {0, 0, 0600},         // root's own, left by an earlier version
    };
    for (const auto& before : replaced) {
        SCOPED_TRACE(testing::PrintToString(before));
        ASSERT_EQ(chown(path.c_str(), before.user, before.group), 0);
        ASSERT_EQ(chmod(path.c_str(), before.mode), 0);
        ASSERT_TRUE(succeeded(StateFile(directory, "tovaline.json").replace("newer")));
        EXPECT_EQ(ownershipOf(path), before);
        EXPECT_EQ(testing_support::contentsOf(path), "newer");
    }

    // In a directory of root's own, what is made stays root's.
    const std::string own = temporary.path() + "/own";
    ASSERT_TRUE(succeeded(StateFile(own, "tovaline.json").replace("new")));
    EXPECT_EQ(ownershipOf(own).user, 0u);
    EXPECT_EQ(ownershipOf(own + "/tovaline.json").user, 0u);
}

}  // namespace
