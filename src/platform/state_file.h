#pragma once

#include <fcntl.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"
#include "platform/interfaces/result.h"

namespace platform {

// Opens a state file for reading as every reader of one does: without O_NONBLOCK a FIFO under
// the name would hold the open, and the start of every shell with it, until something wrote
// into it. The failure names no path, which the caller has: the quick look at the record, which
// allocates nothing, does without it.
inline Result<FileDescriptor> openStateFileForReading(const char* path) {
    int fd;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return SystemError{"open", {}, errno};
    return FileDescriptor(fd);
}

// One small file of per-user state, read whole and replaced whole.
class StateFile {
public:
    // State files hold a few dozen bytes; nothing of ours comes near this.
    static constexpr std::size_t largest = std::size_t{1} << 20;

    // The file `name` in a directory. With no directory there is no file to read or replace.
    StateFile(std::optional<std::string> directory, std::string_view name);

    // The file's bytes; nothing where there is no such file yet (or no directory on the way to
    // it). Fails where they cannot be had: there is no state directory, what stands under the
    // name is a directory, a file larger than any state file, a FIFO or a device, or the file
    // cannot be read (permissions, an I/O error).
    Result<std::optional<std::string>> read() const;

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

    // Replaces the file as replace() does, with what `rewritten` makes of the bytes that read()
    // gives: of none (an empty text) where there is no such file yet, and also where there is one
    // whose bytes cannot be had but that a state file may take the place of (one this user may
    // not read, a FIFO, a device). What stands under the name and may be someone's data or can
    // be no state file (a directory, a file larger than any state file) is left as it is, and
    // so is everything where there is no state directory: read()'s failure is then the result.
    Status rewrite(const std::function<std::string(std::string_view bytes)>& rewritten) const;

private:
    struct Found;
    Found find() const;
    std::string_view directory() const { return std::string_view(path_).substr(0, nameAt_ - 1); }

    std::string path_;        // the directory, "/" and the name; empty when there is no directory
    std::size_t nameAt_ = 0;  // where the name begins in path_
};

}  // namespace platform
