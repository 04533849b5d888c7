#pragma once

#include "cli/ports.h"

namespace platform {

// The platform reads the environment through the library's port, so that one real environment
// and one fake serve the library, the platform and the program alike.
using Environment = cli::Environment;

}  // namespace platform
