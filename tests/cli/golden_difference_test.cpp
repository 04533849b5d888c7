// The report of a golden file that differs from the output (tests/support/golden.h), tested where
// most of the golden files are compared.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden.h"

namespace {

// "line 1" to "line <count>", each with its line feed, but for those in `changed`.
std::string numberedLines(int count, const std::vector<std::pair<int, std::string>>& changed = {}) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        std::string content = "line " + std::to_string(line);
        for (const auto& [number, replacement] : changed) {
            if (number == line) content = replacement;
        }
        text += content + "\n";
    }
    return text;
}

TEST(GoldenDifference, NamesTheFirstDifferingLineAndShowsOnlyTheHunksAroundChanges) {
    struct Case {
        const char* what;
        std::string golden;
        std::string output;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"one line of a hundred changed", numberedLines(100), numberedLines(100, {{50, "new"}}),
         "first difference at line 50 (- golden file, + output):\n"
         "@@ -47,7 +47,7 @@\n line 47\n line 48\n line 49\n-line 50\n+new\n line 51\n line 52\n"
         " line 53\n"},
        {"two changes far apart", numberedLines(40),
         numberedLines(40, {{10, "ten"}, {30, "thirty"}}),
         "first difference at line 10 (- golden file, + output):\n"
         "@@ -7,7 +7,7 @@\n line 7\n line 8\n line 9\n-line 10\n+ten\n line 11\n line 12\n"
         " line 13\n"
         "@@ -27,7 +27,7 @@\n line 27\n line 28\n line 29\n-line 30\n+thirty\n line 31\n line 32\n"
         " line 33\n"},
        {"the last line feed lost", "a\nb\n", "a\nb",
         "first difference at line 2 (- golden file, + output):\n"
         "@@ -1,2 +1,2 @@\n a\n-b\n+b\n\\ No newline at end of file\n"},
        {"lines after a last line without a line feed", "a\nb", "a\nb\nc\n",
         "first difference at line 2 (- golden file, + output):\n"
         "@@ -1,2 +1,3 @@\n a\n-b\n\\ No newline at end of file\n+b\n+c\n"},
        {"an empty golden file", "", "x\n",
         "first difference at line 1 (- golden file, + output):\n@@ +1,1 @@\n+x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(testing_support::goldenDifference(c.golden, c.output), c.report);
    }
}

}  // namespace
