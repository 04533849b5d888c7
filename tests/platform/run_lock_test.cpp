#include "platform/run_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
