#include "platform/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "support/run_program.h"
#include "support/unprivileged.h"

namespace {

using platform::FileRunLock;
using Attempt = platform::RunLock::Attempt;
using testing_support::TemporaryDirectory;

// Two locks of `directory` in one process, which conflict as two processes' would: flock belongs
// to the open file, not the process.
void expectOneHolderAtATime(const std::string& directory) {
    FileRunLock first(directory, "tovaline.lock");
    FileRunLock second(directory, "tovaline.lock");
    EXPECT_EQ(first.tryAcquire(), Attempt::Acquired);
    EXPECT_EQ(second.tryAcquire(), Attempt::Busy);
    first.release();
    EXPECT_EQ(second.tryAcquire(), Attempt::Acquired);
}

TEST(RunLock, OneHolderAtATime) {
    TemporaryDirectory temporary;
    const std::string directory = temporary.path() + "/state";
    expectOneHolderAtATime(directory);
    struct stat status {};
    ASSERT_EQ(stat((directory + "/tovaline.lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(RunLock, DestructionReleases) {
    TemporaryDirectory temporary;
    {
        FileRunLock held(temporary.path(), "tovaline.lock");
        EXPECT_EQ(held.tryAcquire(), Attempt::Acquired);
    }
    FileRunLock later(temporary.path(), "tovaline.lock");
    EXPECT_EQ(later.tryAcquire(), Attempt::Acquired);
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
    ASSERT_EQ(held.tryAcquire(), Attempt::Acquired);
    EXPECT_EQ(testing_support::runProgram(tool->run).status, tool->busy);
    held.release();
    EXPECT_EQ(testing_support::runProgram(tool->run).status, 0);
}

TEST(RunLock, WithoutAPlaceThereIsNoLock) {
    FileRunLock nowhere(std::nullopt, "tovaline.lock");
    EXPECT_EQ(nowhere.tryAcquire(), Attempt::Unavailable);
    TemporaryDirectory temporary;
    testing_support::writeFile(temporary.path() + "/file", "");
    FileRunLock underAFile(temporary.path() + "/file", "tovaline.lock");
    EXPECT_EQ(underAFile.tryAcquire(), Attempt::Unavailable);
}

// What may stand under a lock's name that is no lock file of this user's: each made at `path`.
struct Obstacle {
    const char* name;
    std::function<void(const std::string& path)> make;
};

std::vector<Obstacle> obstacles(const std::string& scratch) {
    return {
        {"a dangling link",
         [=](const std::string& path) {
             std::filesystem::create_symlink(scratch + "/nowhere", path);
         }},
        {"a link to a file",
         [=](const std::string& path) {
             testing_support::writeFile(scratch + "/target", "");
             std::filesystem::create_symlink(scratch + "/target", path);
         }},
        {"an empty directory", [](const std::string& path) { mkdir(path.c_str(), 0700); }},
        {"a directory with a file in it",
         [](const std::string& path) {
             mkdir(path.c_str(), 0700);
             testing_support::writeFile(path + "/file", "");
         }},
        {"a socket",
         [](const std::string& path) { ASSERT_TRUE(testing_support::makeSocket(path)); }},
        {"a FIFO that no one writes", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
    };
}

// What stands at `path`, as lstat(2) gives its kind.
mode_t kindAt(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

TEST(RunLock, WhateverElseStandsUnderTheNameMovesTheLockToTheNextOne) {
    // Neither followed nor replaced: the lock is the next name's, and holds there as it would
    // have under the first.
    TemporaryDirectory temporary;
    const std::string scratch = temporary.path() + "/scratch";
    std::filesystem::create_directory(scratch);
    for (const auto& obstacle : obstacles(scratch)) {
        SCOPED_TRACE(obstacle.name);
        const std::string directory = temporary.path() + "/" + obstacle.name;
        std::filesystem::create_directory(directory);
        obstacle.make(directory + "/tovaline.lock");
        const mode_t kind = kindAt(directory + "/tovaline.lock");
        expectOneHolderAtATime(directory);
        EXPECT_EQ(kindAt(directory + "/tovaline.lock"), kind);
        EXPECT_EQ(kindAt(directory + "/tovaline.lock.1"), S_IFREG);
    }
    // Through neither link was anything created or locked.
    EXPECT_FALSE(std::filesystem::exists(scratch + "/nowhere"));
    FileRunLock direct(scratch, "target");
    EXPECT_EQ(direct.tryAcquire(), Attempt::Acquired);
}

TEST(RunLock, AFileOfRootsUnderTheNameMovesTheLockToTheNextOne) {
    // What a run under `sudo -E` leaves in the user's state directory: root's file, mode 0600,
    // which the user can neither open nor hold.
    if (geteuid() != 0) GTEST_SKIP() << "making a file of root's takes root";
    TemporaryDirectory temporary;
    const std::string directory = temporary.path() + "/state";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    chmod(temporary.path().c_str(), 0711);  // for nobody to reach the state directory
    std::filesystem::create_directory(directory);
    ASSERT_EQ(chown(directory.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    chmod(directory.c_str(), 0700);
    testing_support::writeFile(directory + "/tovaline.lock", "");
    chmod((directory + "/tovaline.lock").c_str(), 0600);
    const auto skipped = testing_support::runUnprivileged([&] {
        FileRunLock first(directory, "tovaline.lock");
        FileRunLock second(directory, "tovaline.lock");
        EXPECT_EQ(first.tryAcquire(), Attempt::Acquired);
        EXPECT_EQ(second.tryAcquire(), Attempt::Busy);
    });
    if (skipped) GTEST_SKIP() << *skipped;
    struct stat status {};
    ASSERT_EQ(stat((directory + "/tovaline.lock.1").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    ASSERT_EQ(stat((directory + "/tovaline.lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
}

TEST(RunLock, SomeoneElsesFileIsNoLockOfOurs) {
    // They could hold it as long as they liked.
    if (geteuid() != 0) GTEST_SKIP() << "giving a file away takes root";
    TemporaryDirectory temporary;
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    testing_support::writeFile(temporary.path() + "/tovaline.lock", "");
    ASSERT_EQ(chown((temporary.path() + "/tovaline.lock").c_str(), nobody->pw_uid, nobody->pw_gid),
              0);
    FileRunLock lock(temporary.path(), "tovaline.lock");
    EXPECT_EQ(lock.tryAcquire(), Attempt::Acquired);
    EXPECT_TRUE(std::filesystem::exists(temporary.path() + "/tovaline.lock.1"));
}

TEST(RunLock, WithEveryNameTakenOrNoneToBeMadeTheDirectoryIsTheLock) {
    // Something else under each of the four names, or a directory of the user's that the user may
    // not write (a state directory of mode 0500, say), where no file can be made: a flock on the
    // directory itself, which holds as the file's would.
    TemporaryDirectory temporary;
    const std::string taken = temporary.path() + "/taken";
    for (const char* name :
         {"tovaline.lock", "tovaline.lock.1", "tovaline.lock.2", "tovaline.lock.3"}) {
        std::filesystem::create_directories(taken + "/" + name);
    }
    chmod(taken.c_str(), 0700);
    expectOneHolderAtATime(taken);
    EXPECT_FALSE(std::filesystem::exists(taken + "/tovaline.lock.4"));

    const std::string unwritable = temporary.path() + "/unwritable";
    std::filesystem::create_directory(unwritable);
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0) {
        ASSERT_NE(nobody, nullptr);
        chmod(temporary.path().c_str(), 0711);  // for nobody to reach it
        ASSERT_EQ(chown(unwritable.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    chmod(unwritable.c_str(), 0500);
    const auto skipped =
        testing_support::runUnprivileged([&] { expectOneHolderAtATime(unwritable); });
    chmod(unwritable.c_str(), 0700);
    if (skipped) GTEST_SKIP() << *skipped;
    EXPECT_EQ(testing_support::namesIn(unwritable), std::vector<std::string>{});
}

TEST(RunLock, OnlyWhereNoLockCanBeHadAtAllIsThereNone) {
    // Every name taken in someone else's directory: they could hold the directory.
    if (geteuid() != 0) GTEST_SKIP() << "giving a directory away takes root";
    TemporaryDirectory temporary;
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    for (const char* name :
         {"tovaline.lock", "tovaline.lock.1", "tovaline.lock.2", "tovaline.lock.3"}) {
        std::filesystem::create_directories(temporary.path() + "/theirs/" + name);
    }
    ASSERT_EQ(chown((temporary.path() + "/theirs").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    FileRunLock lock(temporary.path() + "/theirs", "tovaline.lock");
    EXPECT_EQ(lock.tryAcquire(), Attempt::Unavailable);
}

TEST(RunLock, ManyStartsAtOnceNeverHoldItTogether) {
    // Processes that try the lock at the same moment, each holding it a little while when it
    // gets it and noting meanwhile, with a file that only one can create, that no one else does;
    // round after round, in a directory where the lock file has yet to be made, under the first
    // name or the next, or where the directory itself is the lock.
    constexpr int starts = 24;
    constexpr int rounds = 8;
    for (const int namesTaken : {0, 1, 4}) {
        SCOPED_TRACE(std::to_string(namesTaken) + " names taken");
        for (int round = 0; round < rounds; ++round) {
            TemporaryDirectory temporary;
            const std::string directory = temporary.path() + "/state";
            std::filesystem::create_directories(directory);
            chmod(directory.c_str(), 0700);
            for (int taken = 0; taken < namesTaken; ++taken) {
                std::filesystem::create_directory(directory + "/tovaline.lock" +
                                                  (taken == 0 ? "" : "." + std::to_string(taken)));
            }
            const std::string holder = temporary.path() + "/holder";
            int go[2];
            ASSERT_EQ(pipe(go), 0);
            std::vector<pid_t> children;
            for (int i = 0; i < starts; ++i) {
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    close(go[1]);
                    char byte;
                    (void)!read(go[0], &byte, 1);  // until the pipe is closed: all at once
                    FileRunLock lock(directory, "tovaline.lock");
                    if (lock.tryAcquire() != Attempt::Acquired) _exit(0);
                    const int mark = open(holder.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
                    if (mark < 0) _exit(1);  // someone else holds it as well
                    usleep(20000);
                    close(mark);
                    unlink(holder.c_str());
                    _exit(2);
                }
                children.push_back(child);
            }
            close(go[0]);
            close(go[1]);
            int holders = 0;
            for (const pid_t child : children) {
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status));
                EXPECT_NE(WEXITSTATUS(status), 1) << "two held the lock at once";
                holders += WEXITSTATUS(status) == 2;
            }
            EXPECT_GE(holders, 1);
        }
    }
}

const std::vector<std::string> lockNames = {"tovaline.lock", "tovaline.lock.1", "tovaline.lock.2",
                                            "tovaline.lock.3"};

// A state directory as tovaline makes it, private to the user, with something else under the
// first `taken` names.
std::string stateDirectoryWithNamesTaken(const TemporaryDirectory& temporary, std::size_t taken) {
    const std::string directory = temporary.path() + "/state";
    std::filesystem::create_directory(directory);
    chmod(directory.c_str(), 0700);
    for (std::size_t i = 0; i < taken; ++i) {
        std::filesystem::create_directory(directory + "/" + lockNames[i]);
    }
    return directory;
}

// Whether someone holds a flock on what stands at `path`: another open of it cannot take one.
bool isHeld(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

unsigned modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(RunLock, EachNameTakenMovesTheLockOneFurther) {
    for (std::size_t taken = 0; taken <= lockNames.size(); ++taken) {
        SCOPED_TRACE(std::to_string(taken) + " names taken");
        TemporaryDirectory temporary;
        const std::string directory = stateDirectoryWithNamesTaken(temporary, taken);
        FileRunLock lock(directory, "tovaline.lock");
        ASSERT_EQ(lock.tryAcquire(), Attempt::Acquired);
        const bool named = taken < lockNames.size();
        const std::string held = named ? directory + "/" + lockNames[taken] : directory;
        EXPECT_EQ(kindAt(held), named ? S_IFREG : S_IFDIR);
        EXPECT_TRUE(isHeld(held));
        for (std::size_t later = taken + 1; later < lockNames.size(); ++later) {
            EXPECT_EQ(kindAt(directory + "/" + lockNames[later]), 0u) << lockNames[later];
        }
        EXPECT_EQ(kindAt(directory + "/tovaline.lock.4"), 0u);
    }
}

TEST(RunLock, AFileOrADirectoryThatOthersMayOpenIsNoLock) {
    // Whoever may open it could hold it as long as they liked, and every start would end at once
    // as if another start held it. Here the holder is this process, through an open of its own.
    struct Case {
        unsigned mode;
        bool taken;
    };
    const Case files[] = {{0600, true},  {0400, true},  {0644, false}, {0640, false},
                          {0604, false}, {0620, false}, {0602, false}, {0610, false}};
    for (const auto& c : files) {
        SCOPED_TRACE("a lock file of mode " + std::to_string(c.mode));
        TemporaryDirectory temporary;
        const std::string directory = stateDirectoryWithNamesTaken(temporary, 0);
        const std::string path = directory + "/tovaline.lock";
        testing_support::writeFile(path, "", c.mode);
        const int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        if (!c.taken) {
            ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        }
        FileRunLock lock(directory, "tovaline.lock");
        EXPECT_EQ(lock.tryAcquire(), Attempt::Acquired);
        EXPECT_EQ(isHeld(directory + "/tovaline.lock.1"), !c.taken);
        EXPECT_EQ(modeOf(path), c.mode);
        close(other);
    }
    // Where every name is taken, the directory is the lock only where it is the user's alone;
    // otherwise a start goes ahead without one.
    const Case directories[] = {{0700, true},  {0500, true},  {0750, false},
                                {0705, false}, {0755, false}, {0711, false}};
    for (const auto& c : directories) {
        SCOPED_TRACE("a directory of mode " + std::to_string(c.mode));
        TemporaryDirectory temporary;
        const std::string directory = stateDirectoryWithNamesTaken(temporary, lockNames.size());
        chmod(directory.c_str(), c.mode);
        const int other = open(directory.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        ASSERT_GE(other, 0);
        if (!c.taken) {
            ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        }
        FileRunLock lock(directory, "tovaline.lock");
        EXPECT_EQ(lock.tryAcquire(), c.taken ? Attempt::Acquired : Attempt::Unavailable);
        close(other);
        chmod(directory.c_str(), 0700);
    }
}

// A flock(2) before which the names change, as another process might change them between a
// start's open and its flock: once, or before every flock.
std::function<void()> changeBeforeFlock;
bool changeBeforeEveryFlock = false;
int flockAfterAChange(int fd, int operation) {
    if (changeBeforeFlock) {
        const auto change = changeBeforeFlock;
        if (!changeBeforeEveryFlock) changeBeforeFlock = nullptr;
        change();
    }
    return flock(fd, operation);
}

TEST(RunLock, ALockWhoseNameChangedBeforeTheFlockIsTakenAgain) {
    // Held, it would be a file that no later start finds, and both would run.
    struct Case {
        const char* name;
        std::size_t taken;  // names taken before the start
        std::function<void(const std::string& directory)> change;
    };
    const Case cases[] = {
        {"the file removed", 0,
         [](const std::string& directory) { unlink((directory + "/tovaline.lock").c_str()); }},
        {"the file replaced by another", 0,
         [](const std::string& directory) {
             testing_support::writeFile(directory + "/new", "", 0600);
             rename((directory + "/new").c_str(), (directory + "/tovaline.lock").c_str());
         }},
        {"the file replaced by a directory", 0,
         [](const std::string& directory) {
             unlink((directory + "/tovaline.lock").c_str());
             mkdir((directory + "/tovaline.lock").c_str(), 0700);
         }},
        {"the directory, the lock of last resort, replaced", lockNames.size(),
         [](const std::string& directory) {
             rename(directory.c_str(), (directory + ".old").c_str());
             mkdir(directory.c_str(), 0700);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory temporary;
        const std::string directory = stateDirectoryWithNamesTaken(temporary, c.taken);
        changeBeforeFlock = [&] { c.change(directory); };
        FileRunLock lock(directory, "tovaline.lock", flockAfterAChange);
        EXPECT_EQ(lock.tryAcquire(), Attempt::Acquired);
        FileRunLock later(directory, "tovaline.lock");
        EXPECT_EQ(later.tryAcquire(), Attempt::Busy);
    }
    // Names that change before every flock: no lock, rather than walks without end.
    TemporaryDirectory temporary;
    const std::string directory = stateDirectoryWithNamesTaken(temporary, 0);
    changeBeforeEveryFlock = true;
    changeBeforeFlock = [&] { unlink((directory + "/tovaline.lock").c_str()); };
    FileRunLock lock(directory, "tovaline.lock", flockAfterAChange);
    EXPECT_EQ(lock.tryAcquire(), Attempt::Unavailable);
    changeBeforeEveryFlock = false;
    changeBeforeFlock = nullptr;
}

TEST(RunLock, AStartAsRootInAUsersDirectoryTakesAndLeavesWhatIsTheirs) {
    // Under `sudo -E` or a root shell that keeps HOME: the lock is the one the user's own starts
    // take, and what the start makes (the directories, the file) is the user's.
    if (geteuid() != 0) GTEST_SKIP() << "a start as root takes root";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    TemporaryDirectory temporary;
    chmod(temporary.path().c_str(), 0711);  // for nobody to reach the home
    const std::string home = temporary.path() + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::string directory = home + "/.local/state";
    const auto expectTheUsersStartToFindItHeld = [&] {
        const auto skipped = testing_support::runUnprivileged([&] {
            FileRunLock theirs(directory, "tovaline.lock");
            EXPECT_EQ(theirs.tryAcquire(), Attempt::Busy);
        });
        if (skipped) ADD_FAILURE() << *skipped;
    };
    {
        FileRunLock asRoot(directory, "tovaline.lock");
        ASSERT_EQ(asRoot.tryAcquire(), Attempt::Acquired);
        EXPECT_TRUE(testing_support::isTheirs(home + "/.local", *nobody, 0700));
        EXPECT_TRUE(testing_support::isTheirs(directory, *nobody, 0700));
        EXPECT_TRUE(testing_support::isTheirs(directory + "/tovaline.lock", *nobody, 0600));
        expectTheUsersStartToFindItHeld();
    }
    // Root's own file under the name, as an earlier run as root left it: passed by alike.
    ASSERT_EQ(unlink((directory + "/tovaline.lock").c_str()), 0);
    testing_support::writeFile(directory + "/tovaline.lock", "", 0600);
    FileRunLock asRoot(directory, "tovaline.lock");
    ASSERT_EQ(asRoot.tryAcquire(), Attempt::Acquired);
    EXPECT_TRUE(testing_support::isTheirs(directory + "/tovaline.lock.1", *nobody, 0600));
    expectTheUsersStartToFindItHeld();
}

}  // namespace
