#include "support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace testing_support {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A failed expectation does not stop the function: for a file that cannot be opened it goes on
    // to return an empty string.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

std::string goldenPath(const std::string& name) {
    return std::string(TOVALINE_GOLDEN_DIR) + "/" + name;
}

bool updating() {
    const char* update = std::getenv("UPDATE_GOLDEN");
    return update != nullptr && std::string_view(update) == "1";
}

// The lines of a text, each without its line feed; a last line that has none carries diff's
// mark, so that a line feed missing or added at the end shows in the diff as a changed line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "\n\\ No newline at end of file");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string goldenDifference(const std::string& golden, const std::string& actual) {
    const std::vector<std::string> expectedLines = linesOf(golden);
    const std::vector<std::string> actualLines = linesOf(actual);
    const auto firstDifferent = std::mismatch(expectedLines.begin(), expectedLines.end(),
                                              actualLines.begin(), actualLines.end())
                                    .first;
    const auto firstLine = static_cast<std::size_t>(firstDifferent - expectedLines.begin()) + 1;
    // GoogleTest's own line diff, the one its assertions print: a shortest edit script of the
    // lines, in quadratic time and memory, which golden files of a few thousand lines afford.
    return "first difference at line " + std::to_string(firstLine) +
           " (- golden file, + output):\n" +
           testing::internal::edit_distance::CreateUnifiedDiff(expectedLines, actualLines, 3);
}

void expectGolden(const std::string& name, const std::string& actual) {
    const std::string path = goldenPath(name);
    const bool exists = std::filesystem::exists(path);
    if (updating()) {
        if (exists && readFile(path) == actual) return;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << actual;
        out.close();
        EXPECT_TRUE(out.good()) << "cannot write golden file " << path;
        return;
    }
    if (!exists) {
        ADD_FAILURE() << "golden file " << path
                      << " is missing; run with UPDATE_GOLDEN=1 to create it\n--- output ---\n"
                      << actual;
        return;
    }
    const std::string expected = readFile(path);
    if (expected != actual) {
        ADD_FAILURE() << "output differs from golden file " << path << ", "
                      << goldenDifference(expected, actual)
                      << "If the change is intended, rewrite the file with UPDATE_GOLDEN=1.";
    }
}

}  // namespace testing_support
