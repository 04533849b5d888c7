#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "support/run_program.h"

namespace {

using namespace std::chrono_literals;
using platform::SystemProcessRunner;

class Collect final : public platform::OutputSink {
public:
    void consume(std::string_view chunk) override {
        text += chunk;
        ++chunks;
    }
    std::string text;
    int chunks = 0;
};

TEST(ProcessRunner, CapturesStandardOutputOnlyAndReadsToTheEnd) {
    SystemProcessRunner runner;
    Collect sink;
    ASSERT_TRUE(runner.runCapturingOutput(
        {"/bin/sh", "-c", "printf 'out'; printf 'err' >&2; printf ' more'; exit 3"}, sink, {}));
    EXPECT_EQ(sink.text, "out more");
}

TEST(ProcessRunner, TheChildsStandardErrorIsTheNullDevice) {
    SystemProcessRunner runner;
    Collect sink;
    ASSERT_TRUE(runner.runCapturingOutput(
        {"/bin/sh", "-c", "if [ /dev/fd/2 -ef /dev/null ]; then printf null; fi"}, sink, {}));
    EXPECT_EQ(sink.text, "null");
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
    const platform::SlowOutput notice{0ms, [&] { ++notices; }, {}};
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
            ASSERT_TRUE(
                runner.runCapturingOutput({"/bin/sh", "-c", c.script}, sink, {delay, notice, {}}));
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
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    for (int signal : {SIGCHLD, SIGTERM, SIGHUP})
        EXPECT_EQ(sigismember(&mask, signal), 0) << signal;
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

TEST(ProcessRunnerDeathTest, ATerminationSentToTheParentAloneIsPassedOnAndWaitedFor) {
    // Whether the child's output is captured or it shares the terminal: the child sends the
    // signal to its parent alone, as `kill PID` would, then takes its time to end when the signal
    // reaches it, writing a little more: the parent ends by the signal only after that. Without
    // the signal the child gives up after five seconds.
    for (const bool captured : {true, false}) {
        for (const char* name : {"TERM", "HUP"}) {
            SCOPED_TRACE(std::string(captured ? "captured, " : "attached, ") + name);
            testing_support::TemporaryDirectory temporary;
            const std::string marker = temporary.path() + "/marker";
            const std::string script =
                std::string("trap 'sleep 0.3; echo more; echo passed on > ") + marker +
                "; exit 0' " + name + "; kill -" + name +
                " $PPID; i=0; while [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done";
            const int signal = std::string(name) == "TERM" ? SIGTERM : SIGHUP;
            const auto run = [&] {
                if (!captured) return SystemProcessRunner().runAttached({"/bin/sh", "-c", script});
                Collect sink;
                return SystemProcessRunner().runCapturingOutput({"/bin/sh", "-c", script}, sink,
                                                                {});
            };
            EXPECT_EXIT(static_cast<void>(run()), testing::KilledBySignal(signal), "");
            std::ifstream file(marker);
            std::string line;
            std::getline(file, line);
            EXPECT_EQ(line, "passed on");
        }
    }
}

TEST(ProcessRunnerDeathTest, AnInterruptDuringACapturedChildEndsTheParentToo) {
    // Unlike a child on the terminal, whose Ctrl-C is its own, a captured one is no reason to
    // outlive an interrupt: the terminal sends it to both (and one sent to the parent alone is
    // passed on), and both end, the parent once the child has.
    EXPECT_EXIT(
        {
            Collect sink;
            static_cast<void>(SystemProcessRunner().runCapturingOutput(
                {"/bin/sh", "-c", "kill -INT $PPID; sleep 0.2"}, sink, {}));
        },
        testing::KilledBySignal(SIGINT), "");
}

TEST(ProcessRunnerDeathTest, AfterAPassedOnSignalTheParentEndsWithTheChildNotWithItsHelpers) {
    // The child leaves a helper that holds its standard output (a shell's background job) and
    // sends the signal to its parent alone; the signal passed on ends the child, and the parent
    // ends by it then, not when the helper lets go of the pipe half a minute later.
    testing_support::TemporaryDirectory temporary;
    const std::string helper = temporary.path() + "/helper";
    for (const auto& [signal, name] :
         {std::pair{SIGTERM, "TERM"}, std::pair{SIGHUP, "HUP"}, std::pair{SIGINT, "INT"}}) {
        for (const char* waits : {"sleep 1", "wait"}) {
            SCOPED_TRACE(std::string(name) + ", then " + waits);
            // The helper closes what the death test's own pipes may have left it, so that only
            // the runner's pipe waits for it.
            const std::string script =
                "printf '{}'; sleep 30 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- & "
                "echo $! > " +
                helper + "; kill -" + name + " $PPID; " + waits;
            const auto began = std::chrono::steady_clock::now();
            EXPECT_EXIT(
                {
                    Collect sink;
                    static_cast<void>(SystemProcessRunner().runCapturingOutput(
                        {"/bin/sh", "-c", script}, sink, {}));
                },
                testing::KilledBySignal(signal), "");
            EXPECT_LT(std::chrono::steady_clock::now() - began, 20s);
            std::ifstream pid(helper);
            int number = 0;
            if (pid >> number && number > 0) kill(number, SIGKILL);
        }
    }
}

TEST(ProcessRunner, ASignalThatTheParentIgnoresIsNotPassedOn) {
    // Started under nohup (SIGHUP ignored), or with SIGTERM ignored: the child, which catches
    // the signal itself where it reaches it, never sees it, and the parent reads it to its end.
    for (const auto& [signal, name] : {std::pair{SIGTERM, "TERM"}, std::pair{SIGHUP, "HUP"}}) {
        SCOPED_TRACE(name);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction before {};
        sigaction(signal, &ignore, &before);
        Collect sink;
        const auto ran = SystemProcessRunner().runCapturingOutput(
            {"/usr/bin/perl", "-e",
             std::string("$| = 1; $SIG{") + name + "} = sub { print 'caught ' }; kill '" + name +
                 "', getppid(); select(undef, undef, undef, 0.3); print 'done'"},
            sink, {});
        sigaction(signal, &before, nullptr);
        EXPECT_TRUE(ran);
        EXPECT_EQ(sink.text, "done");
    }
}

TEST(ProcessRunner, AfterACapturedChildTheSignalsAreAsTheyWere) {
    SystemProcessRunner runner;
    Collect sink;
    ASSERT_TRUE(runner.runCapturingOutput({"/bin/sh", "-c", "printf done"}, sink, {}));
    EXPECT_EQ(sink.text, "done");
    expectTheSignalsAsTheyWere();
}

}  // namespace
