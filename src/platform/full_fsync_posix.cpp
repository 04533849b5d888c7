#include "platform/full_fsync.h"

namespace platform {

// POSIX's fsync is the whole flush.
bool fullFsync(int /*fd*/) { return false; }

}  // namespace platform
