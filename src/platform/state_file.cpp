#include "platform/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and tells whether the close succeeded (a failed close can mean lost data).
    bool closeNow() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

SystemStateFile::SystemStateFile(std::optional<std::string> directory, std::string_view name)
    : directory_(std::move(directory)) {
    if (directory_) path_ = *directory_ + "/" + std::string(name);
}

FileContents SystemStateFile::read() {
    using Status = FileContents::Status;
    if (!directory_) return {};
    int fd;
    do {
        fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unavailable, {}};
    Descriptor file(fd);
    FileContents contents{Status::present, {}};
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {};  // a directory under the name, an I/O error: unusable
        }
        if (got == 0) break;
        contents.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

std::optional<SystemError> SystemStateFile::replace(std::string_view contents) {
    if (!directory_) return SystemError{"locate", "", ENOENT};
    if (auto error = makeDirectories(*directory_)) return error;
    std::string temporary = path_ + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return SystemError{"mkstemp", temporary, errno};
    Descriptor file(fd);
    auto fail = [&](const char* operation) {
        SystemError error{operation, temporary, errno};
        unlink(temporary.c_str());
        return error;
    };
    if (fchmod(file.get(), 0600) != 0) return fail("fchmod");
    if (fcntl(file.get(), F_SETFD, FD_CLOEXEC) != 0) return fail("fcntl");
    if (!writeAll(file.get(), contents)) return fail("write");
    if (fsync(file.get()) != 0) return fail("fsync");
    if (!file.closeNow()) return fail("close");
    if (rename(temporary.c_str(), path_.c_str()) != 0) return fail("rename");
    // Make the rename itself durable; failing that is no reason to report the write as failed.
    Descriptor directory(open(directory_->c_str(), O_RDONLY | O_CLOEXEC));
    if (directory.get() >= 0) fsync(directory.get());
    return std::nullopt;
}

}  // namespace platform
