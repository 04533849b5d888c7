#pragma once

#include <utility>

#include "platform/interfaces/result.h"

namespace platform {

// Owns one open file descriptor and closes it when it goes; movable, not copyable. Nothing else
// in the platform layer holds a raw descriptor past the call that opened it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    explicit operator bool() const { return isOpen(); }

    // Gives up ownership without closing.
    int release() { return std::exchange(fd_, -1); }
    // Closes now (if open); a failed close is not reported.
    void reset();

private:
    int fd_ = -1;
};

// Both ends of a pipe, each closed when it goes and neither inherited by children (a child gets
// an end through a dup2 in its file actions, which clears the flag on the copy).
struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

// A new pipe, or the failure of pipe(2) or of setting close-on-exec.
Result<Pipe> makePipe();

// Sets O_NONBLOCK on the open file.
Status makeNonBlocking(const FileDescriptor& file);

}  // namespace platform
