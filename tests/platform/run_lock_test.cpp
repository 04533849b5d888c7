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

TEST(RunLock, AnotherProcessSeesItHeld) {
    if (access("/usr/bin/flock", X_OK) != 0) GTEST_SKIP() << "no flock(1) here";
    TemporaryDirectory temporary;
    FileRunLock held(temporary.path(), "tovaline.lock");
    ASSERT_EQ(held.tryAcquire(), Attempt::acquired);
    testing_support::ProgramRun run;
    run.program = "/usr/bin/flock";
    run.arguments = {"--nonblock", temporary.path() + "/tovaline.lock", "true"};
    EXPECT_EQ(testing_support::runProgram(run).status, 1);
    held.release();
    EXPECT_EQ(testing_support::runProgram(run).status, 0);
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
