#pragma once

#include <fcntl.h>
#include <sys/types.h>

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

// The calls through which StateFile::replace writes the new file, flushes it to the disk, closes
// it and renames it into place; tests give ones that fail.
struct ReplaceCalls {
    ssize_t (*write)(int fd, const void* bytes, std::size_t size);
    Status (*flush)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};
// write(2), the flush to the disk of every file of ours, close(2) and rename(2).
const ReplaceCalls& systemReplaceCalls();

// One small file of per-user state, read whole and replaced whole.
class StateFile {
public:
    // State files hold a few dozen bytes; nothing of ours comes near this.
    static constexpr std::size_t largest = std::size_t{1} << 20;

    // The file `name` in a directory. With no directory there is no file to read or replace.
    StateFile(std::optional<std::string> directory, std::string_view name,
              const ReplaceCalls& calls = systemReplaceCalls());

    // The bytes; nothing where there is no such file (or no directory on the way to it).
    Result<std::optional<std::string>> read() const;

    // Atomically, through a temporary file flushed and renamed over the old one: readers see the
    // old or the new bytes also after a crash. The directory is made where missing.
    Status replace(std::string_view contents) const;

    // Replaces the file with what `rewritten` makes of its bytes (of none where it is missing or
    // holds no one's data: a FIFO, a device). Where they cannot be had otherwise (permissions,
    // an I/O error, a directory, a file over `largest`) nothing is written: read()'s failure.
    Status rewrite(const std::function<std::string(std::string_view bytes)>& rewritten) const;

private:
    struct Found;
    Found find() const;
    std::string_view directory() const { return std::string_view(path_).substr(0, nameAt_ - 1); }

    std::string path_;        // the directory, "/" and the name; empty when there is no directory
    std::size_t nameAt_ = 0;  // where the name begins in path_
    const ReplaceCalls* calls_;
};

}  // namespace platform
