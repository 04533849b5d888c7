#include <gtest/gtest.h>

#include <cerrno>

#include "platform/timestamp.h"
#include "support/fixed_terminal.h"
#include "support/map_environment.h"
#include "update/services.h"
#include "update/tovaline.h"
#include "update/waiting_line.h"
#include "update_fakes.h"

namespace {

using update_fakes::FakeClock;
using update_fakes::FakeConsole;
using update_fakes::FakeLock;
using update_fakes::FakeProcessRunner;
using update_fakes::FakeRecordStore;
using Attempt = platform::RunLock::Attempt;

// The text must be a valid timestamp, as the parsed result is dereferenced unchecked.
std::int64_t at(const char* timestamp) { return *platform::parseTimestamp(timestamp); }

// The time of the fake clock in every World. Dates in the tests are chosen around it: midnight of
// the 22nd is a day already run, 10:00 on the 21st leaves the check due.
const std::int64_t now = at("2026-12-22T10:30:00.000Z");
const std::vector<std::string> outdatedCommand = {"/usr/bin/env", "brew", "outdated", "--json=v2"};
const std::vector<std::string> upgradeCommand = {"/usr/bin/env", "brew", "upgrade"};
const std::string twoFormulae = R"({"formulae":[{"name":"git"},{"name":"wget"}],"casks":[]})";
// The leading newline leaves an empty line after the summary. None follows the question, so the
// answer is typed on the same line.
const std::string prompt = "\nInstall updates? [Y/N] ";

struct World {
    FakeConsole console;
    FakeClock clock{now};
    FakeRecordStore record;
    FakeLock lock;
    FakeProcessRunner processes;
    testing_support::FixedTerminal terminal;  // none: standard output is not a terminal
    testing_support::MapEnvironment environment{{{"TERM", "xterm-256color"}}};
    update::Services services{console, clock, record, lock, processes, terminal, environment};

    World() {
        processes.lock = &lock;
        processes.console = &console;
    }
    int run(bool force = false) { return update::Tovaline{force}.run(services); }
    bool recordedNow() const { return record.stored == now; }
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
        // What was typed before the question was shown is thrown away, and then the answer read.
        EXPECT_EQ(world.console.discards, 1);
        EXPECT_TRUE(world.console.flushedBeforeDiscard);
        EXPECT_EQ(world.console.readsBeforeDiscard, 0);
        EXPECT_EQ(world.processes.captured, std::vector<std::vector<std::string>>{outdatedCommand});
        ASSERT_EQ(world.processes.attached.size(), c.upgrades ? 1u : 0u);
        if (c.upgrades) {
            EXPECT_EQ(world.processes.attached[0], upgradeCommand);
        }
        EXPECT_TRUE(world.recordedNow());
        EXPECT_EQ(world.console.err, "");
    }
}

TEST(Run, AQuestionThatCouldNotBeShownIsNotAnswered) {
    // Standard output failed (full, closed, a reader gone): the yes waiting on standard input
    // answers no question, and is not read. The day is recorded all the same, as the report came.
    using enum platform::OutputState::State;
    const platform::OutputState states[] = {
        {Failed, ENOSPC},
        {ReaderGone, 0},
    };
    for (const auto& state : states) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(force ? "forced" : "daily");
            SCOPED_TRACE(state.state == Failed ? "failed" : "reader gone");
            World world;
            world.processes.report = twoFormulae;
            world.console.input.push_back("y");
            world.console.state = state;
            EXPECT_EQ(world.run(force), 0);
            EXPECT_EQ(world.console.reads, 0);
            EXPECT_EQ(world.console.discards, 0);
            EXPECT_TRUE(world.processes.attached.empty());
            EXPECT_TRUE(world.recordedNow());
            EXPECT_EQ(world.console.err, "");
        }
    }
}

TEST(Run, SummariesAndWhetherThePromptFollows) {
    struct Case {
        std::string report;
        std::string out;
    };
    // A kind with no updates gets no line of its own, and one update is written in the singular.
    // With neither kind there is no question, hence no read.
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
    world.record.stored = at("2026-12-22T00:00:00Z");
    world.processes.report = twoFormulae;
    world.console.input.push_back("y");
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "");
    EXPECT_EQ(world.console.reads, 0);
    EXPECT_TRUE(world.processes.captured.empty());
    EXPECT_EQ(world.lock.attempts, 0);
    EXPECT_EQ(world.record.writeCount, 0);
    // One quick look: nothing is synchronized on the way.
    EXPECT_EQ(world.record.readCount, 1);
    EXPECT_EQ(world.record.synchronizedReadCount, 0);
}

TEST(Run, ForceRunsOnADayAlreadyRunAndReplacesTheDate) {
    World world;
    world.record.stored = at("2026-12-22T08:00:00.5Z");
    world.processes.report = R"({"formulae":[],"casks":[]})";
    EXPECT_EQ(world.run(true), 0);
    EXPECT_EQ(world.console.out, "No updates available\n");
    EXPECT_EQ(world.lock.attempts, 1);
    // True only if the date from 08:00 was overwritten.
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
        const std::int64_t yesterday = at("2026-12-21T10:00:00Z");
        world.record.stored = yesterday;
        world.processes.startable = c.startable;
        // With an empty report the fake hands nothing to the sink, so the decoder finishes without
        // having been fed.
        world.processes.report = c.report;
        world.console.input.push_back("y");
        EXPECT_EQ(world.run(), 1);
        // The message goes to standard output and the run returns 1, while standard error stays
        // empty.
        EXPECT_EQ(world.console.out, "Error: failed to run brew\n");
        EXPECT_EQ(world.console.err, "");
        EXPECT_EQ(world.console.reads, 0);
        // Yesterday's date stays in place, so the check is still due at the next start.
        EXPECT_EQ(world.record.writeCount, 0);
        EXPECT_EQ(world.record.stored, yesterday);
        EXPECT_TRUE(world.processes.attached.empty());
    }
}

TEST(Run, ARunThatFindsTheLockHeldDoesNothing) {
    World world;
    world.lock.answer = Attempt::Busy;
    world.processes.report = twoFormulae;
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "");
    EXPECT_TRUE(world.processes.captured.empty());
    EXPECT_EQ(world.record.writeCount, 0);
}

TEST(Run, TheLockHolderLooksAtTheRecordAgainAsStoredNow) {
    // Another run finished between this run's first look and its taking the lock; the store
    // would still serve this process the first look's answer.
    World world;
    world.processes.report = twoFormulae;
    world.lock.onAcquire = [&] { world.record.stored = at("2026-12-22T10:29:59Z"); };
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "");
    EXPECT_TRUE(world.processes.captured.empty());
    EXPECT_EQ(world.record.readCount, 1);
    EXPECT_EQ(world.record.synchronizedReadCount, 1);
}

TEST(Run, ForceRunsWhateverTheLockSays) {
    for (const auto answer : {Attempt::Acquired, Attempt::Busy, Attempt::Unavailable}) {
        World world;
        world.lock.answer = answer;
        world.record.stored = at("2026-12-22T10:00:00Z");
        world.lock.onAcquire = [&] { world.record.stored = at("2026-12-22T10:29:59Z"); };
        world.processes.report = twoFormulae;
        world.console.input.push_back("y");
        EXPECT_EQ(world.run(true), 0);
        EXPECT_EQ(world.console.out, "2 formula updates\n" + prompt);
        EXPECT_EQ(world.processes.attached.size(), 1u);
    }
}

TEST(Run, WithoutALockToBeHadTheRunGoesAhead) {
    World world;
    world.lock.answer = Attempt::Unavailable;
    world.processes.report = R"({"formulae":[],"casks":[]})";
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "No updates available\n");
}

TEST(Run, TheLockCoversTheCheckAndIsReleasedOnceTheDayIsRecorded) {
    // A terminal left at the question, or in the upgrade, must not keep later starts from
    // checking: the lock goes before the summary is printed, also for a forced run.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "daily");
        World world;
        world.processes.report = twoFormulae;
        world.console.input.push_back("y");
        // Starts as true so that the test fails if the question is never reached.
        bool lockedAtTheQuestion = true;
        world.console.onRead = [&] { lockedAtTheQuestion = world.lock.held; };
        // Stays empty if nothing is written, and an empty value does not equal true.
        std::optional<bool> lockedWhenRecorded;
        world.record.onWrite = [&] { lockedWhenRecorded = world.lock.held; };
        EXPECT_EQ(world.run(force), 0);
        EXPECT_EQ(lockedWhenRecorded, true);
        EXPECT_FALSE(lockedAtTheQuestion);
        // Compares the whole list, so it also shows that exactly one upgrade was started.
        EXPECT_EQ(world.processes.attachedWhileLocked, std::vector{false});
        EXPECT_FALSE(world.lock.held);
    }
}

TEST(Run, TheWaitingLineOfASlowReportOnATerminal) {
    const std::string line = "Checking for Homebrew updates...";
    const std::string shown = update::showSequence(line);
    const std::string erased = update::eraseSequence(line, false);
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
        {"slow", 80, true, twoFormulae, shown + erased + summary, shown},
        {"slow, no report", 80, true, "garbage", shown + erased + "Error: failed to run brew\n",
         shown},
        {"slow, a terminal of unknown width", 0, true, twoFormulae, shown + erased + summary,
         shown},
        {"slow, narrow", 20, true, twoFormulae,
         update::showSequence("Checking for...") + update::eraseSequence("Checking for...", false) +
             summary,
         update::showSequence("Checking for...")},
        {"slow, a terminal of one row", 80, true, twoFormulae, summary, ""},
        {"slow, too narrow", 11, true, twoFormulae, summary, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        if (c.columns) {
            const std::int64_t rows = std::string_view(c.name).ends_with("one row") ? 1 : 24;
            world.terminal = testing_support::FixedTerminal(platform::WindowSize{*c.columns, rows});
        }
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
    checked.terminal = testing_support::FixedTerminal(platform::WindowSize{80, 24});
    checked.record.stored = at("2026-12-22T00:00:00Z");
    checked.run();
    EXPECT_EQ(checked.console.out, "");
    EXPECT_TRUE(checked.processes.noticeDelays.empty());
}

// A terminal whose size a test changes as a user resizing the window would.
class ResizableTerminal final : public platform::Terminal {
public:
    bool isTerminal() const override { return true; }
    std::optional<platform::WindowSize> windowSize() const override { return size; }
    std::optional<platform::WindowSize> size;
};

TEST(Run, TheWaitingLineIsErasedFromTheCursorOnceTheTerminalIsResized) {
    const std::string summary = "2 formula updates\n" + prompt;
    struct Case {
        platform::WindowSize shownAt;
        std::optional<platform::WindowSize> erasedAt;  // nothing: the terminal no longer says
        bool resized;
    };
    const Case cases[] = {
        {{80, 24}, platform::WindowSize{80, 24}, false},
        {{80, 24}, platform::WindowSize{120, 24}, true},
        {{80, 24}, platform::WindowSize{20, 24}, true},
        {{80, 24}, platform::WindowSize{80, 10}, true},
        {{80, 24}, std::nullopt, true},
    };
    const std::string line = "Checking for Homebrew updates...";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.erasedAt ? std::to_string(c.erasedAt->columns) + "x" +
                                      std::to_string(c.erasedAt->rows)
                                : "unknown");
        World world;
        ResizableTerminal terminal;
        terminal.size = c.shownAt;
        update::Services services{world.console,   world.clock, world.record,     world.lock,
                                  world.processes, terminal,    world.environment};
        world.processes.report = twoFormulae;
        world.processes.slow = true;
        world.processes.whileSlow = [&] { terminal.size = c.erasedAt; };
        world.console.input.push_back("n");
        EXPECT_EQ(update::Tovaline{}.run(services), 0);
        EXPECT_EQ(world.console.out,
                  update::showSequence(line) + update::eraseSequence(line, c.resized) + summary);
    }
}

TEST(Run, ASignalThatEndsTheQueryTakesTheWaitingLineOffFirst) {
    // The process runner ends the process by the signal once brew has ended: what the line left
    // must be off the screen, and flushed, by then.
    const std::string line = "Checking for Homebrew updates...";
    World world;
    world.terminal = testing_support::FixedTerminal(platform::WindowSize{80, 24});
    world.processes.report = twoFormulae;
    world.processes.slow = true;
    world.processes.endsBySignal = true;
    world.run();
    EXPECT_EQ(world.processes.flushedAtSignalEnd,
              update::showSequence(line) + update::eraseSequence(line, false));
}

TEST(Run, ACtrlZTakesTheWaitingLineOffAndTheLineStartsAfreshOnceContinued) {
    // Stopped, the shell writes its own lines where the cursor is; continued, the line is shown
    // again where the cursor is then, and the summary follows it there.
    const std::string line = "Checking for Homebrew updates...";
    const std::string shown = update::showSequence(line);
    const std::string erased = update::eraseSequence(line, false);
    World world;
    world.terminal = testing_support::FixedTerminal(platform::WindowSize{80, 24});
    world.processes.report = R"({"formulae":[],"casks":[]})";
    world.processes.slow = true;
    world.processes.stoppedWhileSlow = true;
    world.run();
    EXPECT_EQ(world.processes.outWhileStopped, shown + erased);
    EXPECT_EQ(world.console.out, shown + erased + shown + erased + "No updates available\n");
}

TEST(Run, OnATerminalThatCannotMoveItsCursorNoWaitingLineIsShown) {
    for (const char* term : {"dumb", ""}) {
        SCOPED_TRACE(term);
        World world;
        world.environment.set("TERM", term);
        world.terminal = testing_support::FixedTerminal(platform::WindowSize{80, 24});
        world.processes.report = R"({"formulae":[],"casks":[]})";
        world.processes.slow = true;
        world.run();
        EXPECT_EQ(world.console.out, "No updates available\n");
    }
}

TEST(Run, AHolderAtTheQuestionKeepsNoLaterStartFromChecking) {
    // One run waits at the question while another starts, the record saying the check is due
    // (it could not be written, or the day changed meanwhile): the second one checks.
    World first;
    first.processes.report = twoFormulae;
    World second;
    second.processes.report = R"({"formulae":[],"casks":[]})";
    first.console.onRead = [&] {
        second.lock.answer = first.lock.held ? Attempt::Busy : Attempt::Acquired;
        EXPECT_EQ(second.run(), 0);
    };
    first.console.input.push_back("n");
    EXPECT_EQ(first.run(), 0);
    EXPECT_EQ(second.console.out, "No updates available\n");
    EXPECT_EQ(second.processes.captured.size(), 1u);
}

TEST(Run, ARecordThatCannotBeOpenedRunsEveryTime) {
    World world;
    // Reads then yield no date, which makes the check due, and writes return an error that must
    // change neither the result nor the output.
    world.record.available = false;
    world.processes.report = R"({"formulae":[],"casks":[]})";
    EXPECT_EQ(world.run(), 0);
    // The clock has not moved, so a stored date would have kept this second run from asking brew.
    EXPECT_EQ(world.run(), 0);
    EXPECT_EQ(world.console.out, "No updates available\nNo updates available\n");
    EXPECT_EQ(world.console.err, "");
    EXPECT_EQ(world.processes.captured.size(), 2u);
    EXPECT_EQ(world.record.writeCount, 2);  // tried each time, failing silently
}

}  // namespace
