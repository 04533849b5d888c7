#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/state_directory.h"

namespace platform {

FileRunLock::FileRunLock(std::optional<std::string> directory, std::string name)
    : directory_(std::move(directory)), name_(std::move(name)) {}

FileRunLock::~FileRunLock() { release(); }

RunLock::Attempt FileRunLock::tryAcquire() {
    if (fd_ >= 0) return Attempt::acquired;
    if (!directory_ || makeDirectories(*directory_)) return Attempt::unavailable;
    const std::string path = *directory_ + "/" + name_;
    int fd;
    do {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Attempt::unavailable;
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? Attempt::busy : Attempt::unavailable;
    }
    fd_ = fd;
    return Attempt::acquired;
}

void FileRunLock::release() {
    if (fd_ < 0) return;
    close(fd_);  // closing the only descriptor of the open file drops its flock
    fd_ = -1;
}

}  // namespace platform
