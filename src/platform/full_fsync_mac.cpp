#include <fcntl.h>

#include "platform/full_fsync.h"

namespace platform {

bool fullFsync(int fd) { return fcntl(fd, F_FULLFSYNC) == 0; }

}  // namespace platform
