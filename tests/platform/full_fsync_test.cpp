// The flush past the drive's cache: with the Mac's parts fcntl(F_FULLFSYNC), which the state
// file asks for each file that it flushes, falling back to fsync where it is refused; without
// them none, and fsync alone.
#include "platform/full_fsync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/state_file.h"
#include "support/build_parts.h"
#include "support/platform_result.h"
#include "support/run_program.h"
#if TOVALINE_MAC_PARTS && !defined(__APPLE__)
#include "platform/darwin/stand_in.h"
#endif

namespace {

using testing_support::TemporaryDirectory;

TEST(FullFsync, OfAFileWithTheMacsPartsAloneAndNeverOfAPipe) {
    const TemporaryDirectory directory;
    const std::string path = directory.path() + "/written";
    testing_support::writeFile(path, "written");
    const platform::FileDescriptor file(open(path.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(file);
    EXPECT_EQ(platform::fullFsync(file.get()), testing_support::macParts);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const platform::FileDescriptor reading(ends[0]);
    const platform::FileDescriptor writing(ends[1]);
    EXPECT_FALSE(platform::fullFsync(writing.get()));
}

#if TOVALINE_MAC_PARTS && !defined(__APPLE__)
// The stand-in counts what reaches it: the new file and the directory that it is renamed in.
TEST(FullFsync, TheStateFileFlushesThroughItAndElseWithFsync) {
    namespace standIn = darwin_stand_in;
    const TemporaryDirectory directory;
    const platform::StateFile state(directory.path(), "state.json");
    const int before = standIn::fullFsyncs();
    ASSERT_TRUE(testing_support::succeeded(state.replace("one")));
    EXPECT_EQ(standIn::fullFsyncs(), before + 2);
    standIn::refuseFullFsync(true);
    const auto refused = state.replace("two");
    standIn::refuseFullFsync(false);
    ASSERT_TRUE(testing_support::succeeded(refused));
    EXPECT_EQ(standIn::fullFsyncs(), before + 2);
    EXPECT_EQ(testing_support::contentsOf(directory.path() + "/state.json"), "two");
}
#endif

}  // namespace
