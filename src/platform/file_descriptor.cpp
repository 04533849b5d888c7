#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void FileDescriptor::reset() {
    if (fd_ >= 0) ::close(release());
}

Status FileDescriptor::close() {
    if (fd_ < 0) return {};
    // After close(2) the number is released even when it fails (EINTR included, on Linux and
    // macOS alike): it is never retried.
    if (::close(release()) != 0) return SystemError{"close", "", errno};
    return {};
}

Result<Pipe> makePipe() {
    int ends[2];
    if (::pipe(ends) != 0) return SystemError{"pipe", "", errno};
    Pipe made{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
    for (const FileDescriptor* end : {&made.read, &made.write}) {
        if (fcntl(end->get(), F_SETFD, FD_CLOEXEC) != 0) return SystemError{"fcntl", "", errno};
    }
    return made;
}

}  // namespace platform
