#pragma once

namespace platform {

// Everything written to `fd` on the permanent storage, the drive's own cache flushed too: on a
// Mac fcntl(F_FULLFSYNC), where fsync only hands the data to the drive, which may keep it past a
// power loss. False where the system or the file system has no such call (some network and FAT
// volumes refuse it): the caller then falls back to fsync.
bool fullFsync(int fd);

}  // namespace platform
