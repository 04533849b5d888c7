#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/state_directory.h"

namespace platform {

FileRunLock::FileRunLock(std::optional<std::string> directory, std::string name)
    : directory_(std::move(directory)), name_(std::move(name)) {}

RunLock::Attempt FileRunLock::tryAcquire() {
    if (file_) return Attempt::acquired;
    if (!directory_ || makeDirectories(*directory_)) return Attempt::unavailable;
    const std::string path = *directory_ + "/" + name_;
    int fd;
    do {
        // O_NOFOLLOW: a link under the name, dangling or not, would have its target created or
        // locked; it fails (ELOOP) instead, and the run goes ahead without the lock.
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Attempt::unavailable;
    FileDescriptor file(fd);
    int locked;
    do {
        locked = flock(file.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return errno == EWOULDBLOCK ? Attempt::busy : Attempt::unavailable;
    file_ = std::move(file);
    return Attempt::acquired;
}

// Closing the only descriptor of the open file drops its flock.
void FileRunLock::release() { file_.reset(); }

}  // namespace platform
