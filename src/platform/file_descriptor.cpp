#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void FileDescriptor::reset() {
    if (fd_ >= 0) ::close(release());
}

bool FileDescriptor::close() {
    if (fd_ < 0) return true;
    // After close(2) the number is released even when it fails (EINTR included, on Linux and
    // macOS alike): it is never retried.
    return ::close(release()) == 0;
}

std::optional<Pipe> makePipe(SystemError* error) {
    int ends[2];
    if (::pipe(ends) != 0) {
        if (error != nullptr) *error = {"pipe", "", errno};
        return std::nullopt;
    }
    Pipe made{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
    for (const FileDescriptor* end : {&made.read, &made.write}) {
        if (fcntl(end->get(), F_SETFD, FD_CLOEXEC) != 0) {
            if (error != nullptr) *error = {"fcntl", "", errno};
            return std::nullopt;
        }
    }
    return made;
}

}  // namespace platform
