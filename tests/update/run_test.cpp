#include <gtest/gtest.h>

#include "update/daily_run_record.h"
#include "update/services.h"
#include "update/timestamp.h"
#include "update/tovaline.h"
#include "update/waiting_line.h"
#include "update_fakes.h"

namespace {

using update_fakes::FakeClock;
using update_fakes::FakeConsole;
using update_fakes::FakeLock;
using update_fakes::FakeProcessRunner;
using update_fakes::FakeStateFile;
using Attempt = platform::RunLock::Attempt;
using Status = platform::FileContents::Status;

const std::int64_t now = *update::parseTimestamp("2026-12-22T10:30:00.000Z");
const std::vector<std::string> outdatedCommand = {"/usr/bin/env", "brew", "outdated", "--json=v2"};
const std::vector<std::string> upgradeCommand = {"/usr/bin/env", "brew", "upgrade"};
const std::string twoFormulae = R"({"formulae":[{"name":"git"},{"name":"wget"}],"casks":[]})";
const std::string prompt = "\nInstall updates? [Y/N] ";

std::string recordAt(std::string_view timestamp) {
    return R"({"lastRunDate":")" + std::string(timestamp) + "\"}";
}

struct World {
    FakeConsole console;
    FakeClock clock{now};
    FakeStateFile record;
    FakeLock lock;
    FakeProcessRunner processes;
    platform::FixedTerminal terminal;  // none: standard output is not a terminal
    update::Services services{console, clock, record, lock, processes, terminal};

    World() { processes.lock = &lock; }
    int run(bool force = false) { return update::Tovaline{force}.run(services); }
    bool recordedNow() {
        return record.contents.status == Status::present &&
               update::storedLastRun(record.contents.bytes) == now;
    }
};

TEST(Run, AnswersToThePrompt) {
    struct Case {
        std::optional<std::string> answer;  // nothing: end of input
        bool upgrades;
    };
    const Case cases[] = {
        {"y", true},  {"Y", true},  {"yes", false}, {" y", false}, {"y ", false},
        {"n", false}, {"N", false}, {"", false},    {"yy", false}, {std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("<end of input>"));
        World world;
        world.processes.report = twoFormulae;
        world.console.input.push_back(c.answer);
        EXPECT_EQ(world.run(), 0);
        EXPECT_EQ(world.console.out, "2 formula updates\n" + prompt);
        EXPECT_EQ(world.console.outBeforeRead, world.console.out);
        EXPECT_TRUE(world.console.flushedBeforeRead);
        EXPECT_EQ(world.console.reads, 1);
        EXPECT_EQ(world.processes.captured, std::vector<std::vector<std::string>>{outdatedCommand});
        EXPECT_EQ(world.processes.attached.size(), c.upgrades ? 1u : 0u);
        if (c.upgrades) {
            EXPECT_EQ(world.processes.attached[0], upgradeCommand);
        }
        EXPECT_TRUE(world.recordedNow());
        EXPECT_EQ(world.console.err, "");
    }
}

TEST(Run, SummariesAndWhetherThePromptFollows) {
    struct Case {
        std::string report;
        std::string out;
    };
    const Case cases[] = {
        {R"({"formulae":[],"casks":[]})", "No updates available\n"},
        {R"({"casks":[{}, {}],"formulae":[1]})", "1 formula update\n2 cask updates\n" + prompt},
        {R"({"formulae":[],"casks":[{"name":"firefox"}]})", "1 cask update\n" + prompt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        World world;
        world.processes.report = c.report;
        world.console.input.push_back("n");
        EXPECT_EQ(world.run(), 0);
        EXPECT_EQ(world.console.out, c.out);
        const bool prompted = c.out.ends_with(prompt);
        EXPECT_EQ(world.console.reads, prompted ? 1 : 0);
        EXPECT_TRUE(world.recordedNow());
    }
}

TEST(Run, DayAlreadyRunDoesNothingAtAll) {
    World world;
    world.record.contents = {Status::present, recordAt("2026-12-22T00:00:00Z")};
    world.processes.report = twoFormulae;
    world.console.input.push_back("y");
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "");
    EXPECT_EQ(world.console.reads, 0);
    EXPECT_TRUE(world.processes.captured.empty());
    EXPECT_EQ(world.lock.attempts, 0);
    EXPECT_EQ(world.record.replaceCount, 0);
    EXPECT_EQ(world.record.readCount, 1);
}

TEST(Run, ForceRunsOnADayAlreadyRunAndReplacesTheDate) {
    World world;
    world.record.contents = {Status::present, recordAt("2026-12-22T08:00:00.5Z")};
    world.processes.report = R"({"formulae":[],"casks":[]})";
    EXPECT_EQ(world.run(true), 0);
    EXPECT_EQ(world.console.out, "No updates available\n");
    EXPECT_EQ(world.lock.attempts, 1);
    EXPECT_TRUE(world.recordedNow());
}

TEST(Run, NoReportPrintsTheErrorAndLeavesTheRecord) {
    struct Case {
        const char* name;
        bool startable;
        std::string report;
    };
    const Case cases[] = {
        {"cannot start", false, ""},
        {"empty output", true, ""},
        {"not JSON", true, "Error: No such command\n"},
        {"casks missing", true, R"({"formulae":[]})"},
        {"casks null", true, R"({"formulae":[],"casks":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        const std::string yesterday = recordAt("2026-12-21T10:00:00Z");
        world.record.contents = {Status::present, yesterday};
        world.processes.startable = c.startable;
        world.processes.report = c.report;
        world.console.input.push_back("y");
        EXPECT_EQ(world.run(), 1);
        EXPECT_EQ(world.console.out, "Error: failed to run brew\n");
        EXPECT_EQ(world.console.err, "");
        EXPECT_EQ(world.console.reads, 0);
        EXPECT_EQ(world.record.replaceCount, 0);
        EXPECT_EQ(world.record.contents.bytes, yesterday);
        EXPECT_TRUE(world.processes.attached.empty());
    }
}

TEST(Run, ARunThatFindsTheLockHeldDoesNothing) {
    World world;
    world.lock.answer = Attempt::busy;
    world.processes.report = twoFormulae;
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "");
    EXPECT_TRUE(world.processes.captured.empty());
    EXPECT_EQ(world.record.replaceCount, 0);
}

TEST(Run, TheLockHolderLooksAtTheRecordAgain) {
    // Another run finished between this run's first look and its taking the lock.
    World world;
    world.processes.report = twoFormulae;
    world.lock.onAcquire = [&] {
        world.record.contents = {Status::present, recordAt("2026-12-22T10:29:59Z")};
    };
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "");
    EXPECT_TRUE(world.processes.captured.empty());
    EXPECT_EQ(world.record.readCount, 2);
}

TEST(Run, ForceRunsWhateverTheLockSays) {
    for (const auto answer : {Attempt::acquired, Attempt::busy, Attempt::unavailable}) {
        World world;
        world.lock.answer = answer;
        world.record.contents = {Status::present, recordAt("2026-12-22T10:00:00Z")};
        world.lock.onAcquire = [&] {
            world.record.contents = {Status::present, recordAt("2026-12-22T10:29:59Z")};
        };
        world.processes.report = twoFormulae;
        world.console.input.push_back("y");
        EXPECT_EQ(world.run(true), 0);
        EXPECT_EQ(world.console.out, "2 formula updates\n" + prompt);
        EXPECT_EQ(world.processes.attached.size(), 1u);
    }
}

TEST(Run, WithoutALockToBeHadTheRunGoesAhead) {
    World world;
    world.lock.answer = Attempt::unavailable;
    world.processes.report = R"({"formulae":[],"casks":[]})";
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "No updates available\n");
}

TEST(Run, TheLockIsHeldThroughTheUpgradeAndReleasedAfter) {
    World world;
    world.processes.report = twoFormulae;
    world.console.input.push_back("y");
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.processes.attachedWhileLocked, std::vector{true});
    EXPECT_FALSE(world.lock.held);
}

TEST(Run, TheWaitingLineOfASlowReportOnATerminal) {
    const std::string line = "Checking for Homebrew updates...";
    const std::string erased = "\r" + std::string(line.size(), ' ') + "\r";
    const std::string summary = "2 formula updates\n" + prompt;
    struct Case {
        const char* name;
        std::optional<std::int64_t> columns;  // nothing: standard output is not a terminal
        bool slow;
        std::string report;
        std::string out;
        std::string shown;  // what was flushed first, when the line was shown
    };
    const Case cases[] = {
        {"not a terminal", std::nullopt, true, twoFormulae, summary, ""},
        {"in time", 80, false, twoFormulae, summary, ""},
        {"slow", 80, true, twoFormulae, line + erased + summary, line},
        {"slow, no report", 80, true, "garbage", line + erased + "Error: failed to run brew\n",
         line},
        {"slow, a terminal of unknown width", 0, true, twoFormulae, line + erased + summary, line},
        {"slow, narrow", 20, true, twoFormulae,
         "Checking for...\r" + std::string(15, ' ') + "\r" + summary, "Checking for..."},
        {"slow, too narrow", 11, true, twoFormulae, summary, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        if (c.columns)
            world.terminal = platform::FixedTerminal(platform::WindowSize{*c.columns, 24});
        world.processes.report = c.report;
        world.processes.slow = c.slow;
        world.console.input.push_back("n");
        world.run();
        EXPECT_EQ(world.console.out, c.out);
        if (c.columns) {
            EXPECT_EQ(world.processes.noticeDelays,
                      std::vector{std::optional(update::waitingLineDelay)});
        } else {
            EXPECT_EQ(world.processes.noticeDelays,
                      std::vector<std::optional<std::chrono::milliseconds>>{std::nullopt});
        }
        // The line is on the screen while brew is still at work.
        const std::string firstFlush =
            world.console.flushes.empty() ? "" : world.console.flushes.front();
        EXPECT_EQ(firstFlush, c.shown.empty() ? world.console.outBeforeRead : c.shown);
    }

    // A day already checked starts nothing that could be slow.
    World checked;
    checked.terminal = platform::FixedTerminal(platform::WindowSize{80, 24});
    checked.record.contents = {Status::present, recordAt("2026-12-22T00:00:00Z")};
    checked.run();
    EXPECT_EQ(checked.console.out, "");
    EXPECT_TRUE(checked.processes.noticeDelays.empty());
}

TEST(Run, AnUnreadableRecordRunsEveryTimeAndIsNotWritten) {
    World world;
    world.record.contents = {Status::unavailable, ""};
    world.processes.report = R"({"formulae":[],"casks":[]})";
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "No updates available\nNo updates available\n");
    EXPECT_EQ(world.record.replaceCount, 0);
}

TEST(Run, AFailedRecordWriteIsSilent) {
    World world;
    world.record.failReplace = true;
    world.processes.report = R"({"formulae":[],"casks":[]})";
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "No updates available\n");
    EXPECT_EQ(world.console.err, "");
    EXPECT_EQ(world.record.replaceCount, 1);
}

}  // namespace
