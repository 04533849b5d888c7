// The test suite itself, as CTest runs it and as the documents name its tests.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "program/cmake_command.h"
#include "support/golden.h"
#include "support/run_program.h"

namespace {

// The ctest that goes with the cmake that configured this build, as its cache names it.
std::string ctestCommand() {
    std::ifstream cache(testing_support::buildDirectory() + "/CMakeCache.txt");
    const std::string key = "CMAKE_CTEST_COMMAND:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.starts_with(key)) return line.substr(key.size());
    }
    return "ctest";
}

// Without one, a test that hangs holds the whole run until CI's own limit ends it, and says
// nothing of where it hung.
TEST(TestSuite, EveryTestHasATimeLimit) {
    testing_support::ProgramRun list;
    list.program = ctestCommand();
    list.arguments = {"--show-only=json-v1"};
    list.workingDirectory = testing_support::buildDirectory();
    const auto listed = testing_support::runProgram(list);
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto tests = boost::json::parse(listed.out).at("tests").as_array();
    ASSERT_FALSE(tests.empty());
    for (const auto& test : tests) {
        const auto& name = test.at("name").as_string();
        double limit = 0;
        if (const auto* properties = test.as_object().if_contains("properties")) {
            for (const auto& property : properties->as_array()) {
                if (property.at("name") == "TIMEOUT")
                    limit = property.at("value").to_number<double>();
            }
        }
        EXPECT_GT(limit, 0) << name.c_str();
    }
}

// The tests that the documents name in their GoogleTest form, `Suite.Name`, exist: a test renamed
// or removed would send a reader looking for one that is gone.
TEST(TestSuite, TheDocumentsNameOnlyTestsThatExist) {
    namespace fs = std::filesystem;
    const fs::path source = TOVALINE_SOURCE_DIR;
    std::set<std::string> defined;
    const std::regex definition(R"(\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\))");
    for (const auto& entry : fs::recursive_directory_iterator(source / "tests")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string text = testing_support::readFile(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
            defined.insert((*it)[1].str() + "." + (*it)[2].str());
        }
    }
    ASSERT_FALSE(defined.empty());
    std::vector<fs::path> documents;
    for (const auto& directory : {source, source / "docs", source / "bench", source / "fuzz"}) {
        for (const auto& entry : fs::directory_iterator(directory)) {
            if (entry.path().extension() == ".md") documents.push_back(entry.path());
        }
    }
    const std::regex named("`([A-Z][A-Za-z0-9]*)\\.([A-Z][A-Za-z0-9]*)`");
    std::size_t names = 0;
    for (const auto& document : documents) {
        const std::string text = testing_support::readFile(document.string());
        for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
            ++names;
            const std::string name = (*it)[1].str() + "." + (*it)[2].str();
            EXPECT_TRUE(defined.contains(name))
                << fs::relative(document, source).string() << " names " << name;
        }
    }
    EXPECT_GT(names, 0u);
}

}  // namespace
