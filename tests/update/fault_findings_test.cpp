// Inputs that the fuzz targets found faults with, kept as tests of the fixed behaviour. Each
// input is also in the seed corpus of its target under fuzz/corpus/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/elements.h"
#include "platform/record_json.h"

namespace {

TEST(FaultFindings, ARecordWithANumberBeyondADoubleIsWrittenAsJson) {
    // 11e999 reads as infinity, which used to be written back as the bare word Infinity: the
    // record then held no date, and the next start asked brew again.
    const std::int64_t now = 1797900680123;  // 2026-12-22T00:51:20.123Z
    const char* cases[] = {
        R"({"ca":11e999})",
        R"({"lastRunDate":"2001-01-01T00:00:00Z","n":[-1e400]})",
        R"({"deep":{"x":[1E+999]}})",
    };
    for (const char* record : cases) {
        SCOPED_TRACE(record);
        const std::string written = platform::recordWithLastRun(record, now);
        EXPECT_EQ(platform::parseLastRun(written), now) << written;
        EXPECT_EQ(written.find("Infinity"), std::string::npos) << written;
    }
    // Every number is kept as it was written, beyond a double's range or not.
    EXPECT_EQ(platform::recordWithLastRun(R"({"n":1e300,"ca":11e999})", now),
              R"({"n":1e300,"ca":11e999,"lastRunDate":"2026-12-22T00:51:20.123Z"})");
}

TEST(FaultFindings, TheMembersOfALongGroupReferToTheArgument) {
    // One argument of the system's largest size (128 KiB) as a single-dash group used to be
    // copied into each of its 131,071 members: 16 GB and half a minute for one word. Every
    // member's name and text are views of the argument itself.
    const std::vector<std::string> arguments = {"-" + std::string(131071, 'x')};
    const std::string& group = arguments.front();
    const auto split = cli::splitArguments(arguments);
    ASSERT_TRUE(split);
    const auto& elements = *split;
    ASSERT_EQ(elements.size(), 131072u);
    const auto within = [&](std::string_view view) {
        return view.data() >= group.data() &&
               view.data() + view.size() <= group.data() + group.size();
    };
    for (const cli::Element& element : elements) {
        ASSERT_EQ(element.typed.data(), group.data());
        ASSERT_EQ(element.typed.size(), group.size());
        ASSERT_TRUE(within(element.name.name));
    }
    EXPECT_EQ(elements.back().name.name.data(), group.data() + group.size() - 1);
}

}  // namespace
