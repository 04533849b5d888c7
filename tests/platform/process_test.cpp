#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/brew_witness.h"
#include "support/pseudo_terminal.h"
#include "support/run_program.h"

namespace {

using namespace std::chrono_literals;
using platform::SystemProcessRunner;

// Keeps everything, and says what `says` says (Partial, as output read to its end, unless told).
class Collect final : public platform::OutputSink {
public:
    Progress consume(std::string_view chunk) override {
        text += chunk;
        ++chunks;
        return says ? says(text) : Progress::Partial;
    }
    std::string text;
    int chunks = 0;
    std::function<Progress(const std::string&)> says;
};

platform::WaitNotices noticeAfter(std::chrono::milliseconds delay, std::function<void()> notice) {
    platform::WaitNotices notices;
    notices.delay = delay;
    notices.stillWaiting = std::move(notice);
    return notices;
}

TEST(ProcessRunner, CapturesStandardOutputOnlyAndReadsToTheEnd) {
    SystemProcessRunner runner;
    Collect sink;
    ASSERT_TRUE(runner.runCapturingOutput(
        {"/bin/sh", "-c", "printf 'out'; printf 'err' >&2; printf ' more'; exit 3"}, sink, {}));
    EXPECT_EQ(sink.text, "out more");
}

TEST(ProcessRunner, TheCapturedChildsStandardInputAndErrorAreTheNullDevice) {
    // Standard input a pipe here, as a terminal would be, that the child must not read from.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int saved = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    SystemProcessRunner runner;
    Collect sink;
    const auto ran =
        runner.runCapturingOutput({"/bin/sh", "-c",
                                   "if [ /dev/fd/0 -ef /dev/null ]; then printf 'in '; fi; "
                                   "if [ /dev/fd/2 -ef /dev/null ]; then printf err; fi"},
                                  sink, {});
    dup2(saved, STDIN_FILENO);
    for (int fd : {saved, ends[0], ends[1]}) close(fd);
    ASSERT_TRUE(ran);
    EXPECT_EQ(sink.text, "in err");
}

TEST(ProcessRunner, OutputLargerThanAPipeBufferArrivesWhole) {
    SystemProcessRunner runner;
    Collect sink;
    ASSERT_TRUE(runner.runCapturingOutput(
        {"/bin/sh", "-c", "head -c 5000000 /dev/zero | tr '\\0' x"}, sink, {}));
    EXPECT_EQ(sink.text.size(), 5000000u);
    EXPECT_EQ(sink.text.find_first_not_of('x'), std::string::npos);
    EXPECT_GT(sink.chunks, 1);
}

TEST(ProcessRunner, AMissingExecutableIsNotStarted) {
    SystemProcessRunner runner;
    Collect sink;
    int notices = 0;
    platform::WaitNotices notice;
    notice.stillWaiting = [&] { ++notices; };
    const platform::Status results[] = {
        runner.runCapturingOutput({"/nonexistent/program"}, sink, notice),
        runner.runAttached({"/nonexistent/program"}),
    };
    for (const auto& result : results) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().operation, "posix_spawn");
        EXPECT_EQ(result.error().path, "/nonexistent/program");
        EXPECT_EQ(result.error().code, ENOENT);
    }
    EXPECT_FALSE(runner.runCapturingOutput({}, sink, {}));
    EXPECT_FALSE(runner.runAttached({}));
    EXPECT_EQ(notices, 0);
}

TEST(ProcessRunner, ChildrenInheritNoPipeOfTheParent) {
    // The child sees only the three standard descriptors (and what ls opens itself to read the
    // directory). /dev/fd lists the descriptors of the process that reads it, here and on macOS.
    SystemProcessRunner runner;
    Collect sink;
    ASSERT_TRUE(runner.runCapturingOutput({"/bin/sh", "-c", "ls /dev/fd/ | sort -n"}, sink, {}));
    EXPECT_EQ(sink.text.find("5\n"), std::string::npos) << sink.text;
}

TEST(ProcessRunner, ASlowChildIsNoticedOnceAfterTheDelay) {
    // The child goes on only once the notice has come (it waits for the file that the notice
    // makes, twenty seconds at most), so no output can end before it, however slow the machine.
    testing_support::TemporaryDirectory temporary;
    const std::string go = temporary.path() + "/go";
    const std::string waitForNotice =
        "i=0; while [ ! -e '" + go + "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; ";
    SystemProcessRunner runner;
    struct Case {
        const char* name;
        std::string script;
        std::chrono::milliseconds delay;
        std::string output;
        std::string atNotice;  // what had arrived when the notice came; "-": no notice
    };
    const Case cases[] = {
        {"output that ends in time", "printf done", 60s, "done", "-"},
        {"output that stops halfway", "printf half; " + waitForNotice + "printf ' done'", 100ms,
         "half done", "half"},
        {"no output until the notice", waitForNotice + "printf done", 100ms, "done", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A child that has not even written its first bytes when the notice is due is slower
        // to start than the delay, which is no fault of the runner: it is given a longer one.
        for (auto delay = c.delay;; delay *= 4) {
            std::filesystem::remove(go);
            Collect sink;
            std::vector<std::string> notices;
            const auto notice = [&] {
                notices.push_back(sink.text);
                std::ofstream{go};
            };
            ASSERT_TRUE(runner.runCapturingOutput({"/bin/sh", "-c", c.script}, sink,
                                                  noticeAfter(delay, notice)));
            if (c.atNotice == "half" && notices == std::vector<std::string>{""} && delay < 30s) {
                continue;
            }
            EXPECT_EQ(sink.text, c.output);
            EXPECT_EQ(notices, c.atNotice == "-" ? std::vector<std::string>{}
                                                 : std::vector<std::string>{c.atNotice});
            break;
        }
    }
}

// After a child: the dispositions and the mask of this process, which a test runs with at their
// defaults, as they were before.
void expectTheSignalsAsTheyWere() {
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCHLD}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    for (int signal : {SIGINT, SIGQUIT, SIGCHLD, SIGTERM, SIGHUP, SIGTSTP})
        EXPECT_EQ(sigismember(&mask, signal), 0) << signal;
}

TEST(ProcessRunner, TheOutputIsReadNoFurtherThanTheSinkNeedsIt) {
    // A child that ends with its whole output, leaving a helper that holds the pipe (a shell's
    // background job): the run is over while the helper still runs. Output that is not whole yet
    // when the child ends is read on until its end, which the helper writes here once the sink
    // has seen the start, and so is whole output while the child still runs, which writes more
    // here once the sink has seen it whole. Output that can no longer be used is read no
    // further, and its child, which would go on (and waits for no reader), is ended by a SIGTERM.
    testing_support::TemporaryDirectory temporary;
    const std::string go = temporary.path() + "/go";
    const std::string helper = temporary.path() + "/helper";
    const std::string ended = temporary.path() + "/ended";
    const std::string closing = " 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-";
    const auto whole = [](const std::string& text) {
        return text == "{}" ? Collect::Progress::Whole : Collect::Progress::Partial;
    };
    struct Case {
        const char* name;
        std::string script;
        std::function<Collect::Progress(const std::string&)> says;
        std::string text;
    };
    const Case cases[] = {
        {"whole when the child ends", "printf '{}'; sleep 60" + closing + " & echo $! > " + helper,
         whole, "{}"},
        {"not whole yet when the child ends",
         "printf '{'; (i=0; while [ ! -e " + go + " ] && [ $i -lt 600 ]; do sleep 0.05; " +
             "i=$((i+1)); done; printf '}')" + closing + " &",
         [&](const std::string& text) {
             if (text == "{") testing_support::writeFile(go, "");
             return whole(text);
         },
         "{}"},
        {"whole while the child still writes",
         "printf '{}'; i=0; while [ ! -e " + go + " ] && [ $i -lt 600 ]; do sleep 0.05; " +
             "i=$((i+1)); done; printf '  '",
         [&](const std::string& text) {
             if (text == "{}") testing_support::writeFile(go, "");
             return text.starts_with("{}") ? Collect::Progress::Whole : Collect::Progress::Partial;
         },
         "{}  "},
        {"unusable",
         "trap 'echo TERM > " + ended + "; exit 1' TERM; sleep 60" + closing + " & echo $! > " +
             helper + "; printf 'x'; wait",
         [](const std::string&) { return Collect::Progress::Unusable; }, "x"},
        {"unusable, endless", "exec yes",
         [](const std::string&) { return Collect::Progress::Unusable; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(helper);
        std::filesystem::remove(go);
        Collect sink;
        sink.says = c.says;
        ASSERT_TRUE(
            SystemProcessRunner().runCapturingOutput({"/bin/sh", "-c", c.script}, sink, {}));
        if (c.text.empty()) {
            EXPECT_EQ(sink.chunks, 1);
        } else {
            EXPECT_EQ(sink.text, c.text);
        }
        const std::string pid = testing_support::contentsOf(helper);
        if (!pid.empty()) {
            EXPECT_EQ(kill(std::stoi(pid), 0), 0) << "the helper was waited for";
            kill(std::stoi(pid), SIGKILL);
        }
    }
    EXPECT_EQ(testing_support::contentsOf(ended), "TERM\n");
    expectTheSignalsAsTheyWere();
}

TEST(ProcessRunner, AttachedChildIsWaitedForAndInterruptsOnlyIt) {
    testing_support::TemporaryDirectory temporary;
    const std::string marker = temporary.path() + "/marker";
    SystemProcessRunner runner;
    // The child interrupts its parent (this test) and then itself: the parent ignores it for the
    // time being, the child dies of it before it can write the marker.
    EXPECT_TRUE(runner.runAttached(
        {"/bin/sh", "-c", "kill -INT $PPID; kill -QUIT $PPID; kill -INT $$; touch " + marker}));
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(runner.runAttached({"/bin/sh", "-c", "sleep 0.1; touch " + marker}));
    EXPECT_TRUE(std::filesystem::exists(marker));

    expectTheSignalsAsTheyWere();
}

// The brew stand-in as the child, logging into a fresh `log` and waiting for `go`.
struct Witness {
    testing_support::TemporaryDirectory temporary;
    std::string log = temporary.path() + "/log";
    std::string go = temporary.path() + "/go";

    Witness() {
        setenv("FAKE_BREW_LOG", log.c_str(), 1);
        setenv("FAKE_BREW_GO", go.c_str(), 1);
        unsetenv("FAKE_BREW_REPORT");
    }
    ~Witness() {
        unsetenv("FAKE_BREW_LOG");
        unsetenv("FAKE_BREW_GO");
    }
    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;

    void letGo() const {
        testing_support::writeFile(go + ".outdated", "");
        testing_support::writeFile(go + ".upgrade", "");
    }
    // Runs it as brew outdated (captured) or brew upgrade (attached).
    platform::Status run(bool captured, const platform::WaitNotices& notices = {}) const {
        if (!captured)
            return SystemProcessRunner().runAttached({testing_support::brewWitness(), "upgrade"});
        Collect sink;
        return SystemProcessRunner().runCapturingOutput(
            {testing_support::brewWitness(), "outdated"}, sink, notices);
    }
};

// Meanwhile, `then` in a thread of its own, once the child has set itself up.
void onceTheWitnessIsReady(const Witness& witness, std::function<void()> then) {
    std::thread([&witness, then = std::move(then)] {
        if (testing_support::waitForLineStarting(witness.log, "parent ")) then();
    }).detach();
}

TEST(ProcessRunnerDeathTest, ASignalFromElsewhereIsPassedOnOnceAndEndsTheParentAfterTheChild) {
    // `kill PID` of the parent from another terminal, whether the child's output is captured or
    // it shares the terminal: the child, which could not have received it, is sent it once, and
    // the parent ends by it once the child has ended (the child goes on here until it is let go).
    struct Case {
        bool captured;
        int signal;
        const char* name;
    };
    const Case cases[] = {{true, SIGTERM, "TERM"},  {true, SIGHUP, "HUP"},
                          {true, SIGINT, "INT"},    {true, SIGQUIT, "QUIT"},
                          {false, SIGTERM, "TERM"}, {false, SIGHUP, "HUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.captured ? "captured, " : "attached, ") + c.name);
        const Witness witness;
        EXPECT_EXIT(
            {
                const pid_t parent = getpid();
                onceTheWitnessIsReady(witness, [&witness, parent, c] {
                    testing_support::signalFromElsewhere(parent, c.signal);
                    if (testing_support::waitForLine(witness.log, std::string("got ") + c.name)) {
                        witness.letGo();
                    }
                });
                static_cast<void>(witness.run(c.captured));
                std::_Exit(0);
            },
            testing::KilledBySignal(c.signal), "");
        EXPECT_EQ(testing_support::linesOf(witness.log, std::string("got ") + c.name), 1u);
        EXPECT_EQ(testing_support::witnessLog(witness.log).back(), "done");
    }
}

TEST(ProcessRunnerDeathTest, ASignalTheChildCouldHaveReceivedIsNotPassedOn) {
    // From the child itself or a process of its group (its helper, which stays a moment: a
    // sender that is gone can no longer be placed), from the terminal, which signals the child's
    // whole process group: the child gets it no second time, and the parent ends by it once the
    // child has ended. The terminal is a pseudo-terminal whose session the parent leads, and ^C
    // and ^\ are typed on it.
    testing_support::TemporaryDirectory temporary;
    const std::string log = temporary.path() + "/log";
    for (const auto& [signal, name] :
         {std::pair{SIGTERM, "TERM"}, std::pair{SIGHUP, "HUP"}, std::pair{SIGINT, "INT"}}) {
        for (const bool helper : {false, true}) {
            SCOPED_TRACE(std::string(helper ? "the helper, " : "the child, ") + name);
            std::filesystem::remove(log);
            const std::string kill = std::string("kill -") + name + " $PPID";
            const std::string script = "trap 'echo got >> " + log + "' " + name + "; " +
                                       (helper ? "(" + kill + "; sleep 1)" : kill) +
                                       "; sleep 0.3; echo done >> " + log;
            EXPECT_EXIT(
                {
                    Collect sink;
                    static_cast<void>(SystemProcessRunner().runCapturingOutput(
                        {"/bin/sh", "-c", script}, sink, {}));
                    std::_Exit(0);
                },
                testing::KilledBySignal(signal), "");
            EXPECT_EQ(testing_support::contentsOf(log), "done\n");
        }
    }
    struct Key {
        int signal;
        const char* typed;
        const char* name;
    };
    for (const Key key : {Key{SIGINT, "\x03", "INT"}, Key{SIGQUIT, "\x1c", "QUIT"}}) {
        SCOPED_TRACE(std::string("typed, ") + key.name);
        const Witness witness;
        EXPECT_EXIT(
            {
                testing_support::PseudoTerminal terminal(80, 24);
                if (setsid() < 0 || ioctl(terminal.terminal(), TIOCSCTTY, 0) != 0 ||
                    tcsetpgrp(terminal.terminal(), getpgrp()) != 0) {
                    std::_Exit(3);
                }
                onceTheWitnessIsReady(witness, [&terminal, key] { terminal.type(key.typed); });
                platform::WaitNotices notices;
                notices.interrupted = [&] { witness.letGo(); };
                static_cast<void>(witness.run(true, notices));
                std::_Exit(0);
            },
            testing::KilledBySignal(key.signal), "");
        EXPECT_EQ(testing_support::linesOf(witness.log, std::string("got ") + key.name), 1u);
        EXPECT_EQ(testing_support::witnessLog(witness.log).back(), "done");
    }
}

TEST(ProcessRunnerDeathTest, TheWaitingIsToldAtOnceOfASignalThatIsToEndIt) {
    // The child goes on after the signal, until the notice of it lets it go: told only once the
    // child had ended, the child would wait for it a minute, and the log show its end first.
    for (const bool fromElsewhere : {true, false}) {
        SCOPED_TRACE(fromElsewhere ? "from elsewhere" : "from this process");
        const Witness witness;
        EXPECT_EXIT(
            {
                const pid_t parent = getpid();
                onceTheWitnessIsReady(witness, [parent, fromElsewhere] {
                    if (fromElsewhere) {
                        testing_support::signalFromElsewhere(parent, SIGTERM);
                    } else {
                        kill(parent, SIGTERM);
                    }
                });
                platform::WaitNotices notices;
                notices.delay = 600s;
                notices.stillWaiting = [&] { std::_Exit(4); };
                notices.interrupted = [&] {
                    std::ofstream(witness.log, std::ios::app) << "interrupted\n";
                    witness.letGo();
                };
                static_cast<void>(witness.run(true, notices));
                std::_Exit(0);
            },
            testing::KilledBySignal(SIGTERM), "");
        const auto log = testing_support::witnessLog(witness.log);
        const auto interrupted = std::find(log.begin(), log.end(), "interrupted");
        ASSERT_NE(interrupted, log.end());
        EXPECT_EQ(log.back(), "done");
    }
}

TEST(ProcessRunnerDeathTest, AfterASignalTheParentEndsWithTheChildNotWithItsHelpers) {
    // The child leaves a helper that holds its standard output (a shell's background job), and a
    // signal from elsewhere, passed on, ends the child: the parent ends by it then, not when the
    // helper lets go of the pipe a minute later.
    testing_support::TemporaryDirectory temporary;
    const std::string helper = temporary.path() + "/helper";
    for (const auto& [signal, name] :
         {std::pair{SIGTERM, "TERM"}, std::pair{SIGHUP, "HUP"}, std::pair{SIGINT, "INT"}}) {
        for (const char* waits : {"sleep 1", "wait"}) {
            SCOPED_TRACE(std::string(name) + ", then " + waits);
            std::filesystem::remove(helper);
            // The helper closes what the death test's own pipes may have left it, so that only
            // the runner's pipe waits for it.
            const std::string script =
                "printf '{'; sleep 60 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- & "
                "echo $! > " +
                helper + ".new; mv " + helper + ".new " + helper + "; " + waits;
            EXPECT_EXIT(
                {
                    const pid_t parent = getpid();
                    std::thread([&helper, parent, signal = signal] {
                        for (int i = 0; i < 6000 && !std::filesystem::exists(helper); ++i) {
                            usleep(5000);
                        }
                        testing_support::signalFromElsewhere(parent, signal);
                    }).detach();
                    Collect sink;
                    static_cast<void>(SystemProcessRunner().runCapturingOutput(
                        {"/bin/sh", "-c", script}, sink, {}));
                    std::_Exit(0);
                },
                testing::KilledBySignal(signal), "");
            const std::string pid = testing_support::contentsOf(helper);
            ASSERT_FALSE(pid.empty());
            EXPECT_EQ(kill(std::stoi(pid), 0), 0) << "the helper was waited for";
            kill(std::stoi(pid), SIGKILL);
        }
    }
}

TEST(ProcessRunner, WhatTheParentIgnoresStaysIgnoredForTheChildAndIsNotPassedOn) {
    // Started under nohup (SIGHUP ignored), or with more ignored: the child starts ignoring the
    // same, whether its output is captured or it shares the terminal (where the parent ignores
    // SIGINT and SIGQUIT meanwhile, which the child must not), and a signal from elsewhere that
    // the parent ignores does not reach it.
    const std::vector<std::pair<std::vector<int>, std::string>> sets = {
        {{}, "ignored:"},
        {{SIGHUP}, "ignored: HUP"},
        {{SIGHUP, SIGINT, SIGQUIT, SIGTERM}, "ignored: HUP INT QUIT TERM"},
    };
    for (const auto& [ignoredHere, reported] : sets) {
        for (const bool captured : {true, false}) {
            SCOPED_TRACE(reported + (captured ? ", captured" : ", attached"));
            std::vector<struct sigaction> before(ignoredHere.size());
            for (std::size_t i = 0; i < ignoredHere.size(); ++i) {
                struct sigaction ignore {};
                ignore.sa_handler = SIG_IGN;
                sigemptyset(&ignore.sa_mask);
                sigaction(ignoredHere[i], &ignore, &before[i]);
            }
            const Witness witness;
            const pid_t parent = getpid();
            onceTheWitnessIsReady(witness, [&witness, parent, ignoredHere = ignoredHere] {
                for (int signal : ignoredHere) testing_support::signalFromElsewhere(parent, signal);
                witness.letGo();
            });
            EXPECT_TRUE(witness.run(captured));
            for (std::size_t i = 0; i < ignoredHere.size(); ++i) {
                sigaction(ignoredHere[i], &before[i], nullptr);
            }
            const auto log = testing_support::witnessLog(witness.log);
            ASSERT_GE(log.size(), 3u);
            EXPECT_EQ(log[2], reported);
            EXPECT_EQ(log.back(), "done");
            for (const auto& line : log) EXPECT_FALSE(line.starts_with("got ")) << line;
        }
    }
    expectTheSignalsAsTheyWere();
}

TEST(ProcessRunner, AfterACapturedChildTheSignalsAreAsTheyWere) {
    SystemProcessRunner runner;
    Collect sink;
    ASSERT_TRUE(runner.runCapturingOutput({"/bin/sh", "-c", "printf done"}, sink, {}));
    EXPECT_EQ(sink.text, "done");
    expectTheSignalsAsTheyWere();
}

}  // namespace
