#pragma once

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

}  // namespace testing_support
