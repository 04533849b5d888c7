#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void FileDescriptor::reset() {
    if (fd_ >= 0) ::close(release());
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

Status makeNonBlocking(const FileDescriptor& file) {
    const int flags = fcntl(file.get(), F_GETFL);
    if (flags < 0 || fcntl(file.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        return SystemError{"fcntl", "", errno};
    }
    return {};
}

}  // namespace platform
