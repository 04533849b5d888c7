#pragma once

#include <string>

namespace platform {

// An operating-system failure, with what was attempted and on which path.
struct SystemError {
    std::string operation;
    std::string path;
    int code = 0;  // errno
};

}  // namespace platform
