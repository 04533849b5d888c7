/*
 * Checks where the state directory is found, how it is made, and how a file in it is read and
 * replaced. The directory comes from the environment, and a StateFile joins it with a file name.
 * Replacing makes missing directories first and then puts a new file in the old one's place, while
 * reading sorts what it finds into a status. Failures come back as values, so the tests look at
 * the status or the returned error. Most work on real files in a temporary directory, and a
 * substitute mkdir supplies errors that are hard to bring about.
 */
#include "platform/state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/state_directory.h"
#include "support/map_environment.h"
#include "support/run_program.h"
#include "support/unprivileged.h"

namespace {

using platform::stateDirectory;
using platform::StateFile;
using testing_support::MapEnvironment;
using Status = platform::FileContents::Status;
using testing_support::TemporaryDirectory;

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
        // mkdir fails here each time, so success can only come from finding that the directory is
        // already there.
        EXPECT_EQ(platform::makeDirectories(existing, refusingMkdir), std::nullopt);
        // Where it is not there, the failure is mkdir's own.
        const auto missing = platform::makeDirectories(existing + "/new/deeper", refusingMkdir);
        ASSERT_NE(missing, std::nullopt);
        // EEXIST claims that something is there, so the answer comes from looking at the path, and
        // that look fails with ENOENT. The other codes are passed on as mkdir's own.
        if (code == EEXIST) {
            EXPECT_EQ(missing->operation, "stat");
            EXPECT_EQ(missing->code, ENOENT);
        } else {
            EXPECT_EQ(missing->operation, "mkdir");
            EXPECT_EQ(missing->path, existing + "/new");
            EXPECT_EQ(missing->code, code);
        }
        // A file is no directory, whatever mkdir says.
        EXPECT_NE(platform::makeDirectories(temporary.path() + "/file", refusingMkdir),
                  std::nullopt);
    }
}

TEST(StateFile, MissingThenWrittenThenReplaced) {
    TemporaryDirectory temporary;
    // None of the levels below the temporary directory exist yet, so the first replace has to make
    // all three.
    const std::string directory = temporary.path() + "/home/.local/state";
    StateFile file(directory, "tovaline.json");
    EXPECT_EQ(file.read().status, Status::missing);

    ASSERT_EQ(file.replace("{\"a\":1}\n"), std::nullopt);
    auto contents = file.read();
    EXPECT_EQ(contents.status, Status::present);
    EXPECT_EQ(contents.bytes, "{\"a\":1}\n");
    // The file is for its owner alone, and so is each directory made on the way, the intermediate
    // ones too.
    EXPECT_EQ(modeOf(directory + "/tovaline.json"), 0600u);
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(temporary.path() + "/home/.local"), 0700u);

    ASSERT_EQ(file.replace("second"), std::nullopt);
    EXPECT_EQ(file.read().bytes, "second");
    // Nothing but the file itself is left behind.
    EXPECT_EQ(testing_support::namesIn(directory), std::vector<std::string>{"tovaline.json"});
}

TEST(StateFile, AnExistingDirectoryKeepsItsMode) {
    TemporaryDirectory temporary;
    const std::string directory = temporary.path() + "/state";
    std::filesystem::create_directory(directory);
    // Sets the mode outright, since the one from create_directory depends on the umask. 0755
    // differs from the 0700 given to new directories, so a changed mode would show.
    chmod(directory.c_str(), 0755);
    StateFile file(directory, "tovaline.json");
    ASSERT_EQ(file.replace("x"), std::nullopt);
    EXPECT_EQ(modeOf(directory), 0755u);
}

TEST(StateFile, ReplacingGoesThroughANewFile) {
    // A reader holding the old file keeps seeing the old contents: the new contents arrive by
    // rename, never by rewriting the old file in place.
    TemporaryDirectory temporary;
    StateFile file(temporary.path(), "tovaline.json");
    ASSERT_EQ(file.replace("old"), std::nullopt);
    const std::string path = temporary.path() + "/tovaline.json";
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_EQ(file.replace("new"), std::nullopt);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The old file still exists while the new one is written, so the two cannot share an inode
    // number. Equal numbers would mean that the file was rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST(StateFile, WithoutADirectoryNothingIsReadOrWritten) {
    StateFile file(std::nullopt, "tovaline.json");
    EXPECT_EQ(file.read().status, Status::unavailable);
    EXPECT_NE(file.replace("x"), std::nullopt);
}

TEST(StateFile, FailuresAreValues) {
    // Permission bits do not hold back a privileged user, so the body runs without privileges.
    // What comes back is a reason for skipping, if there is one.
    const auto skipped = testing_support::runUnprivileged([] {
        TemporaryDirectory temporary;
        const std::string locked = temporary.path() + "/locked";
        std::filesystem::create_directory(locked);
        testing_support::writeFile(locked + "/tovaline.json", "{}", 0000);
        StateFile unreadable(locked, "tovaline.json");
        const auto contents = unreadable.read();
        EXPECT_EQ(contents.status, Status::unreadable);
        EXPECT_EQ(contents.error.code, EACCES);
        // Mode 0500 lets the directory be entered and listed but not written, so the new file that
        // a replace needs cannot be created.
        chmod(locked.c_str(), 0500);
        StateFile unwritable(locked, "other.json");
        const auto error = unwritable.replace("x");
        ASSERT_NE(error, std::nullopt);
        EXPECT_EQ(error->code, EACCES);
        // Entries can be removed from the directory again only once it is writable.
        chmod(locked.c_str(), 0700);
    });
    // Skipping leaves only the function it is called in, so it is done out here and not in the
    // lambda.
    if (skipped) GTEST_SKIP() << *skipped;
}

TEST(StateFile, ADirectoryThatCannotBeMadeIsAFailure) {
    TemporaryDirectory temporary;
    testing_support::writeFile(temporary.path() + "/file", "");
    // A regular file stands where a parent directory is needed, so the state directory cannot be
    // made. The error must name that directory and not the state file.
    StateFile file(temporary.path() + "/file/state", "tovaline.json");
    EXPECT_NE(file.read().status, Status::present);
    const auto error = file.replace("x");
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->path, temporary.path() + "/file/state");
}

TEST(StateFile, WhatIsNoStateFileIsNotRead) {
    // A directory or a file larger than any state file cannot be replaced by one (or may be
    // someone's data); a FIFO or a device has no contents to read, and would hang or never end.
    TemporaryDirectory temporary;
    struct Case {
        const char* name;
        // Puts the thing under test at the given path, where nothing exists when it is called.
        std::function<void(const std::string&)> plant;
        Status status;
    };
    const Case cases[] = {
        {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); },
         Status::unavailable},
        {"a file over the limit",
         [](const std::string& path) {
             testing_support::writeFile(path, std::string(StateFile::largest + 1, ' '));
         },
         Status::unavailable},
        {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, Status::unreadable},
        {"a link to a device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         Status::unreadable},
        {"a file at the limit",
         [](const std::string& path) {
             // The limit is inclusive: exactly the largest size is still read, and one byte more
             // is not.
             testing_support::writeFile(path, std::string(StateFile::largest, ' '));
         },
         Status::present},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temporary.path() + "/tovaline.json";
        // Clears what the last case planted. For the link this removes the link itself and not the
        // device it points to.
        std::filesystem::remove_all(path);
        c.plant(path);
        const auto contents = StateFile(temporary.path(), "tovaline.json").read();
        EXPECT_EQ(contents.status, c.status);
        // Contents are handed over only with the status present, so a file over the limit yields
        // no bytes and not its first part.
        EXPECT_EQ(contents.bytes.size(), c.status == Status::present ? StateFile::largest : 0u);
    }
}

}  // namespace
