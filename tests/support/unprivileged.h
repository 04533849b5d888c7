#pragma once

#include <gtest/gtest.h>
#include <pwd.h>

#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// Runs `body`, a part of the current test that needs the permissions of files to bind (root may
// read and write whatever it likes), as an unprivileged user: at once when this process is not
// root, and as root in a child process that has become the user nobody. The child's failures are
// printed as they happen and fail the test. The reason why nothing was run, when there is no
// user nobody to become.
std::optional<std::string> runUnprivileged(const std::function<void()>& body);

// Whether `path` itself, not what a link names, is the user's, in the user's group, with the
// permission bits `mode`: as a run as root leaves what it makes in the user's home.
::testing::AssertionResult isTheirs(const std::string& path, const passwd& user, unsigned mode);

}  // namespace testing_support
