#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace {

using platform::FileDescriptor;

// Only EBADF means closed; errno is read only after fcntl has failed, so a stale value cannot
// mislead.
bool isOpenNumber(int fd) { return fcntl(fd, F_GETFD) >= 0 || errno != EBADF; }

TEST(FileDescriptor, ClosesOnceWhereverOwnershipEnds) {
    const int number = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(number, 0);
    {
        FileDescriptor first(number);
        FileDescriptor second(std::move(first));
        // What a moved-from descriptor holds is the point: nothing, so that it closes nothing.
        EXPECT_FALSE(first.isOpen());  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(second.get(), number);
        FileDescriptor third;
        third = std::move(second);
        EXPECT_TRUE(isOpenNumber(number));
    }
    EXPECT_FALSE(isOpenNumber(number));

    FileDescriptor released(open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int kept = released.release();
    EXPECT_TRUE(isOpenNumber(kept));
    ::close(kept);
}

TEST(FileDescriptor, PipeEndsConnectAndAreNotInherited) {
    auto pipe = platform::makePipe();
    ASSERT_TRUE(pipe);
    for (const FileDescriptor* end : {&pipe->read, &pipe->write}) {
        EXPECT_EQ(fcntl(end->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
    ASSERT_EQ(write(pipe->write.get(), "x", 1), 1);
    // With a writer still open, the second read would block on the empty pipe instead of returning
    // 0.
    pipe->write.reset();
    char got[2] = {};
    EXPECT_EQ(read(pipe->read.get(), got, sizeof got), 1);
    EXPECT_EQ(got[0], 'x');
    EXPECT_EQ(read(pipe->read.get(), got, sizeof got), 0);  // the write end is gone
}

TEST(FileDescriptor, ANonBlockingEndSaysThatNothingIsThereYet) {
    auto pipe = platform::makePipe();
    ASSERT_TRUE(pipe);
    ASSERT_TRUE(platform::makeNonBlocking(pipe->read));
    EXPECT_EQ(fcntl(pipe->read.get(), F_GETFL) & O_NONBLOCK, O_NONBLOCK);
    char got = 0;
    EXPECT_EQ(read(pipe->read.get(), &got, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_FALSE(platform::makeNonBlocking(FileDescriptor()));
}

}  // namespace
