#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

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
    const platform::SlowOutput notice{0ms, [&] { ++notices; }};
    EXPECT_FALSE(runner.runCapturingOutput({"/nonexistent/program"}, sink, notice));
    EXPECT_FALSE(runner.runAttached({"/nonexistent/program"}));
    EXPECT_FALSE(runner.runCapturingOutput({}, sink, {}));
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
    SystemProcessRunner runner;
    struct Case {
        const char* name;
        std::string script;
        std::chrono::milliseconds delay;
        std::string atNotice;  // what had arrived when the notice came; "-": no notice
    };
    const Case cases[] = {
        {"output that ends in time", "printf done", 60s, "-"},
        {"output that stops halfway", "printf half; sleep 1; printf ' done'", 100ms, "half"},
        {"no output for a while", "sleep 1; printf done", 100ms, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Collect sink;
        std::vector<std::string> notices;
        ASSERT_TRUE(runner.runCapturingOutput({"/bin/sh", "-c", c.script}, sink,
                                              {c.delay, [&] { notices.push_back(sink.text); }}));
        EXPECT_EQ(sink.text, c.script.ends_with("' done'") ? "half done" : "done");
        EXPECT_EQ(notices, c.atNotice == "-" ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.atNotice});
    }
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

    // And the signals are as they were before.
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGCHLD), 0);
    EXPECT_EQ(sigismember(&mask, SIGTERM), 0);
}

TEST(ProcessRunnerDeathTest, ATerminationSentToTheParentAloneIsPassedOnAndWaitedFor) {
    for (const char* name : {"TERM", "HUP"}) {
        SCOPED_TRACE(name);
        testing_support::TemporaryDirectory temporary;
        const std::string marker = temporary.path() + "/marker";
        // The child sends the signal to its parent alone, as `kill PID` would, then takes its
        // time to end when the signal reaches it: the parent ends by the signal only after that.
        // Without the signal the child gives up after five seconds.
        const std::string script =
            std::string("trap 'sleep 0.3; echo passed on > ") + marker + "; exit 0' " + name +
            "; kill -" + name +
            " $PPID; i=0; while [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done";
        const int signal = std::string(name) == "TERM" ? SIGTERM : SIGHUP;
        EXPECT_EXIT(SystemProcessRunner().runAttached({"/bin/sh", "-c", script}),
                    testing::KilledBySignal(signal), "");
        std::ifstream file(marker);
        std::string line;
        std::getline(file, line);
        EXPECT_EQ(line, "passed on");
    }
}

}  // namespace
