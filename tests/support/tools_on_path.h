#pragma once

// Finding the tools that tests run (shells, script, man, ruby) the way a shell finds them, and
// what a test does without one: fail under CI, skip elsewhere.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// The first executable file `name` in a directory of PATH, as the shell would find it.
inline std::optional<std::string> findOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const auto colon = rest.find(':');
        std::string directory(rest.substr(0, colon));
        if (directory.empty()) directory = ".";
        const std::string candidate = directory + "/" + std::string(name);
        if (std::filesystem::is_regular_file(candidate) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

// CI installs every tool with tools/install-deps.sh, so a missing one there is a fault of the
// set-up; on a developer's machine the test is skipped instead.
inline bool runningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

// Whether `list`, words separated by blanks, has `tool` as one of its words.
inline bool namesTool(std::string_view list, std::string_view tool) {
    constexpr std::string_view blanks = " \t";
    while (true) {
        const auto start = list.find_first_not_of(blanks);
        if (start == std::string_view::npos) return false;
        list.remove_prefix(start);
        const auto end = std::min(list.find_first_of(blanks), list.size());
        if (list.substr(0, end) == tool) return true;
        list.remove_prefix(end);
    }
}

// Whether TOVALINE_CI_WITHOUT names `tool` among the programs that a CI machine may lack. Only
// the hosting service's Intel Mac sets it, where Homebrew has no bottle of some of them and
// building them would outlast the job.
inline bool ciGoesWithout(std::string_view tool) {
    const char* list = std::getenv("TOVALINE_CI_WITHOUT");
    return list != nullptr && namesTool(list, tool);
}

// A test whose `tool` is missing fails in CI, but for a tool the machine may go without.
inline bool missingToolFails(std::string_view tool) {
    return runningInCi() && !ciGoesWithout(tool);
}

inline std::string goesWithoutNote(std::string_view tool) {
    return std::string(tool) +
           " is not on PATH, which this CI machine may go without (TOVALINE_CI_WITHOUT)";
}

}  // namespace testing_support

// Sets `variable` to the path of `tool`, or ends the test: a failure in CI, a skip elsewhere and
// for a tool that the CI machine may go without.
#define TOVALINE_REQUIRE_TOOL(variable, tool, package)                                           \
    const auto variable##Found = testing_support::findOnPath(tool);                              \
    if (!variable##Found) {                                                                      \
        if (testing_support::missingToolFails(tool)) {                                           \
            FAIL() << (tool) << " is not on PATH; tools/install-deps.sh installs " << (package); \
        }                                                                                        \
        if (testing_support::ciGoesWithout(tool)) {                                              \
            GTEST_SKIP() << testing_support::goesWithoutNote(tool);                              \
        }                                                                                        \
        GTEST_SKIP() << (tool) << " is not on PATH (Debian package " << (package) << ")";        \
    }                                                                                            \
    const std::string variable = *variable##Found
