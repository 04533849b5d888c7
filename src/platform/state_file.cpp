#include "platform/state_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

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

// State files hold a few dozen bytes; nothing of ours comes near this.
constexpr off_t kLargestStateFile = off_t{1} << 20;

// The new contents are written to "<name>.partial-" and six characters that mkstemp chooses.
constexpr std::string_view kPartialSuffix = ".partial-";

// The temporary files of writers that died between creating one and renaming it (killed, the
// machine stopped). Only those older than any write could take are removed, so that another
// process's write in progress is left alone.
void removeAbandonedTemporaries(const std::string& directory, std::string_view name) {
    constexpr std::time_t kAbandonedAfterSeconds = 600;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() != name.size() + kPartialSuffix.size() + 6 ||
            !entryName.starts_with(name) ||
            entryName.substr(name.size(), kPartialSuffix.size()) != kPartialSuffix) {
            continue;
        }
        struct stat status {};
        if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || now - status.st_mtime < kAbandonedAfterSeconds) {
            continue;
        }
        unlinkat(dirfd(listing), entry->d_name, 0);
    }
    closedir(listing);
}

}  // namespace

SystemStateFile::SystemStateFile(std::optional<std::string> directory, std::string_view name)
    : directory_(std::move(directory)) {
    if (directory_) {
        name_ = name;
        path_ = *directory_ + "/" + name_;
    }
}

FileContents SystemStateFile::read() {
    using Status = FileContents::Status;
    if (!directory_) return {};
    int fd;
    do {
        // Without O_NONBLOCK a FIFO under the name would hold the open, and the start of every
        // shell with it, until something wrote into it.
        fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unavailable, {}};
    Descriptor file(fd);
    struct stat status {};
    if (fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode)) return {};
    // A FIFO, a device (a link to /dev/zero reads forever) or a file far larger than any state
    // file is no state of ours: it reads as holding nothing, and the next write replaces it.
    const FileContents foreign{Status::present, {}};
    if (!S_ISREG(status.st_mode) || status.st_size > kLargestStateFile) return foreign;
    FileContents contents{Status::present, {}};
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {};  // an I/O error: unusable
        }
        if (got == 0) break;
        contents.bytes.append(buffer, static_cast<std::size_t>(got));
        if (contents.bytes.size() > static_cast<std::size_t>(kLargestStateFile)) return foreign;
    }
    return contents;
}

std::optional<SystemError> SystemStateFile::replace(std::string_view contents) {
    if (!directory_) return SystemError{"locate", "", ENOENT};
    if (auto error = makeDirectories(*directory_)) return error;
    std::string temporary = path_ + std::string(kPartialSuffix) + "XXXXXX";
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
    removeAbandonedTemporaries(*directory_, name_);
    return std::nullopt;
}

}  // namespace platform
