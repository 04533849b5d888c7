/*
 * Keeps expected test output as files under TOVALINE_GOLDEN_DIR and reports differences as
 * non-fatal test failures, so the calling test carries on. Both the comparison and direct reads go
 * through one binary read, which leaves line endings untouched.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace

std::string readGolden(const std::string& name) { return readFile(goldenPath(name)); }

void expectGolden(const std::string& name, const std::string& actual) {
    const std::string path = goldenPath(name);
    const char* update = std::getenv("UPDATE_GOLDEN");
    // Only the exact value "1" rewrites; "0" or "true" still compares.
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    // Tested before reading, so a missing file gives one failure that shows the actual text.
    if (!std::filesystem::exists(path)) {
        ADD_FAILURE() << "golden file " << path
                      << " is missing; run with UPDATE_GOLDEN=1 to create it"
                      << "\n--- actual ---\n"
                      << actual;
        return;
    }
    const std::string expected = readFile(path);
    if (expected != actual) {
        ADD_FAILURE() << "output differs from golden file " << path << "\n--- expected ---\n"
                      << expected << "\n--- actual ---\n"
                      << actual << "\n--- end ---";
    }
}

}  // namespace testing_support
