#pragma once

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"
#include "platform/interfaces/result.h"

namespace platform {

// Opens a state file for reading as every reader of one does: without O_NONBLOCK a FIFO under
// the name would hold the open, and the start of every shell with it, until something wrote
// into it. Nothing open on failure, with errno saying why.
inline FileDescriptor openStateFileForReading(const char* path) {
    int fd;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

struct FileContents {
    enum class Status {
        // Neither to be read nor to be replaced: there is no state directory, or what stands
        // under the name is a directory or a file larger than any state file.
        Unavailable,
        Missing,     // no such file yet
        Unreadable,  // there, but its bytes cannot be had: permissions, an I/O error, a FIFO...
        Present,
    };
    Status status = Status::Unavailable;
    std::string bytes;  // when present
    SystemError error;  // what failed, when neither present nor missing
};

// One small file of per-user state, read whole and replaced whole.
class StateFile {
public:
    // State files hold a few dozen bytes; nothing of ours comes near this.
    static constexpr std::size_t largest = std::size_t{1} << 20;

    // The file `name` in a directory. With no directory the file is always unavailable.
    StateFile(std::optional<std::string> directory, std::string_view name);

    FileContents read() const;

    // Replaces the file atomically: readers see either the old or the new contents, never a
    // mixture, also when the process or the machine stops halfway. Writes a temporary file
    // beside the old one, flushes it to the disk, gives it the old one's permissions (read and
    // write for the owner always; 0600 where there was no regular file) and renames it over the
    // old one; the directory is created (0700) when it is missing. Where the name is a symbolic
    // link to a regular file, that file is replaced so, its temporary file beside it, and the link
    // stays; any other link (one that leads nowhere, to a device, to a FIFO) is replaced by a
    // regular file, and nothing is created at its target. Temporary files that writers killed
    // halfway left behind are removed once they are ten minutes old. Contents larger than
    // `largest`, which read() would refuse, are not written: the file is left as it is.
    Status replace(std::string_view contents) const;

private:
    std::string_view directory() const { return std::string_view(path_).substr(0, nameAt_ - 1); }

    std::string path_;        // the directory, "/" and the name; empty when there is no directory
    std::size_t nameAt_ = 0;  // where the name begins in path_
};

}  // namespace platform
