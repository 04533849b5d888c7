#include "platform/process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"

namespace {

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
        {"/bin/sh", "-c", "printf 'out'; printf 'err' >&2; printf ' more'; exit 3"}, sink));
    EXPECT_EQ(sink.text, "out more");
}

TEST(ProcessRunner, OutputLargerThanAPipeBufferArrivesWhole) {
    SystemProcessRunner runner;
    Collect sink;
    ASSERT_TRUE(runner.runCapturingOutput(
        {"/bin/sh", "-c", "head -c 5000000 /dev/zero | tr '\\0' x"}, sink));
    EXPECT_EQ(sink.text.size(), 5000000u);
    EXPECT_EQ(sink.text.find_first_not_of('x'), std::string::npos);
    EXPECT_GT(sink.chunks, 1);
}

TEST(ProcessRunner, AMissingExecutableIsNotStarted) {
    SystemProcessRunner runner;
    Collect sink;
    EXPECT_FALSE(runner.runCapturingOutput({"/nonexistent/program"}, sink));
    EXPECT_FALSE(runner.runAttached({"/nonexistent/program"}));
    EXPECT_FALSE(runner.runCapturingOutput({}, sink));
}

TEST(ProcessRunner, ChildrenInheritNoPipeOfTheParent) {
    // The child sees only the three standard descriptors (and what the shell opens itself).
    SystemProcessRunner runner;
    Collect sink;
    ASSERT_TRUE(runner.runCapturingOutput({"/bin/sh", "-c", "ls /proc/self/fd | sort -n"}, sink));
    EXPECT_EQ(sink.text.find("5\n"), std::string::npos) << sink.text;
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
}

}  // namespace
