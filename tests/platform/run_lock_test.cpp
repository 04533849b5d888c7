#include "platform/run_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/run_program.h"

namespace {

using platform::FileRunLock;
using Attempt = platform::RunLock::Attempt;
using testing_support::TemporaryDirectory;

TEST(RunLock, OneHolderAtATime) {
    TemporaryDirectory temporary;
    const std::string directory = temporary.path() + "/state";
    // Two locks in one process conflict too: flock belongs to the open file, not the process.
    FileRunLock first(directory, "tovaline.lock");
    FileRunLock second(directory, "tovaline.lock");
    EXPECT_EQ(first.tryAcquire(), Attempt::acquired);
    EXPECT_EQ(second.tryAcquire(), Attempt::busy);
    first.release();
    EXPECT_EQ(second.tryAcquire(), Attempt::acquired);
    struct stat status {};
    ASSERT_EQ(stat((directory + "/tovaline.lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(RunLock, DestructionReleases) {
    TemporaryDirectory temporary;
    {
        FileRunLock held(temporary.path(), "tovaline.lock");
        EXPECT_EQ(held.tryAcquire(), Attempt::acquired);
    }
    FileRunLock later(temporary.path(), "tovaline.lock");
    EXPECT_EQ(later.tryAcquire(), Attempt::acquired);
}

// The lock tool of shell scripts, which takes the same flock(2) lock: flock(1) of util-linux, or
// lockf(1) of macOS and the BSDs (shlock(1) writes a process number into a file instead, no
// flock). The run of it that tries the lock at `path` without waiting, and its status when the
// lock is held.
struct LockTool {
    testing_support::ProgramRun run;
    int busy;
};

std::optional<LockTool> lockTool(const std::string& path) {
    LockTool tool;
    if (access("/usr/bin/flock", X_OK) == 0) {
        tool.run.program = "/usr/bin/flock";
        tool.run.arguments = {"--nonblock", path, "true"};
        tool.busy = 1;
    } else if (access("/usr/bin/lockf", X_OK) == 0) {
        // -k: the file stays; -t 0: no wait, and EX_TEMPFAIL when it is held.
        tool.run.program = "/usr/bin/lockf";
        tool.run.arguments = {"-k", "-s", "-t", "0", path, "true"};
        tool.busy = 75;
    } else {
        return std::nullopt;
    }
    return tool;
}

TEST(RunLock, AnotherProcessSeesItHeld) {
    TemporaryDirectory temporary;
    const auto tool = lockTool(temporary.path() + "/tovaline.lock");
    if (!tool) {
        GTEST_SKIP() << "neither flock(1) (Debian package util-linux) nor lockf(1) (macOS) is in "
                        "/usr/bin";
    }
    FileRunLock held(temporary.path(), "tovaline.lock");
    ASSERT_EQ(held.tryAcquire(), Attempt::acquired);
    EXPECT_EQ(testing_support::runProgram(tool->run).status, tool->busy);
    held.release();
    EXPECT_EQ(testing_support::runProgram(tool->run).status, 0);
}

TEST(RunLock, WithoutAPlaceThereIsNoLock) {
    FileRunLock nowhere(std::nullopt, "tovaline.lock");
    EXPECT_EQ(nowhere.tryAcquire(), Attempt::unavailable);
    TemporaryDirectory temporary;
    testing_support::writeFile(temporary.path() + "/file", "");
    FileRunLock underAFile(temporary.path() + "/file", "tovaline.lock");
    EXPECT_EQ(underAFile.tryAcquire(), Attempt::unavailable);
}

TEST(RunLock, ALinkUnderTheNameIsNoLockAndIsNotFollowed) {
    // Neither the target of a dangling link is created, nor an existing file locked through one.
    TemporaryDirectory temporary;
    const std::string lockPath = temporary.path() + "/tovaline.lock";
    struct Case {
        const char* name;
        bool targetExists;
    };
    for (const Case& c : {Case{"dangling", false}, Case{"to a file", true}}) {
        SCOPED_TRACE(c.name);
        const std::string target = temporary.path() + "/target";
        std::filesystem::remove(target);
        std::filesystem::remove(lockPath);
        if (c.targetExists) testing_support::writeFile(target, "");
        std::filesystem::create_symlink(target, lockPath);
        FileRunLock lock(temporary.path(), "tovaline.lock");
        EXPECT_EQ(lock.tryAcquire(), Attempt::unavailable);
        EXPECT_EQ(std::filesystem::exists(target), c.targetExists);
        if (c.targetExists) {
            FileRunLock direct(temporary.path(), "target");
            EXPECT_EQ(direct.tryAcquire(), Attempt::acquired);
        }
    }
}

}  // namespace
