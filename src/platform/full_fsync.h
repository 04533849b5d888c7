#pragma once

namespace platform {

// `fd`'s data on the storage itself, past the drive's cache (a Mac's fsync stops at the drive):
// fcntl(F_FULLFSYNC). False where there is no such call (some volumes refuse it): then fsync.
bool fullFsync(int fd);

}  // namespace platform
