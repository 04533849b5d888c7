#pragma once

#include "cli/result.h"
#include "platform/interfaces/system_error.h"

namespace platform {

// What an operation of the platform that can fail gives: its value, or the SystemError that kept
// it from one, read as the command-line library's results are.
template <class T>
using Result = cli::Result<T, SystemError>;

// The result of an operation that has no value to give.
using Status = Result<void>;

}  // namespace platform
