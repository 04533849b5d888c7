#pragma once

// Finding the tools that tests run (shells, script, man, ruby) the way a shell finds them, and
// what a test does without one: fail under CI, skip elsewhere.

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace testing_support

// Sets `variable` to the path of `tool`, or ends the test: a failure in CI, a skip elsewhere.
#define TOVALINE_REQUIRE_TOOL(variable, tool, package)                                           \
    const auto variable##Found = testing_support::findOnPath(tool);                              \
    if (!variable##Found) {                                                                      \
        if (testing_support::runningInCi()) {                                                    \
            FAIL() << (tool) << " is not on PATH; tools/install-deps.sh installs " << (package); \
        }                                                                                        \
        GTEST_SKIP() << (tool) << " is not on PATH (Debian package " << (package) << ")";        \
    }                                                                                            \
    const std::string variable = *variable##Found
