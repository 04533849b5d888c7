#include "platform/state_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/file_descriptor.h"
#include "platform/full_fsync.h"
#include "platform/state_directory.h"

namespace platform {

namespace {

// The failures name no path: the caller adds the one it wrote.
Status writeAll(const ReplaceCalls& calls, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = calls.write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return SystemError{"write", {}, errno};
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Everything written to the file so far, on the disk: through the drive's cache where the system
// can (full_fsync.h), else fsync.
Status flushToDisk(int fd) {
    if (fullFsync(fd)) return {};
    if (fsync(fd) != 0) return SystemError{"fsync", {}, errno};
    return {};
}

// The new contents are written to "<name>.partial-" and six characters that mkstemp chooses.
constexpr std::string_view partialSuffix = ".partial-";

// The temporary files of writers that died between creating one and renaming it (killed, the
// machine stopped). Only those older than any write could take are removed, so that another
// process's write in progress is left alone.
void removeAbandonedTemporaries(const std::string& directory, std::string_view name) {
    constexpr std::time_t abandonedAfterSeconds = 600;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() != name.size() + partialSuffix.size() + 6 ||
            !entryName.starts_with(name) ||
            entryName.substr(name.size(), partialSuffix.size()) != partialSuffix) {
            continue;
        }
        struct stat status {};
        if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || now - status.st_mtime < abandonedAfterSeconds) {
            continue;
        }
        unlinkat(dirfd(listing), entry->d_name, 0);
    }
    closedir(listing);
}

// The final target of a symbolic link under `path` when that is a regular file: the file that
// the user keeps elsewhere (a synced folder, a dotfiles tree) and reads through the link.
// Nothing for anything else, a link that leads nowhere or to no regular file included.
std::optional<std::string> regularFileBehindLink(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string target(resolved);
    std::free(resolved);
    if (target.empty() || target.front() != '/') return std::nullopt;
    return target;
}

// What the new file takes from the regular file it replaces, whose readers (through a link, from
// a dotfiles tree) may count on it: its mode, kept readable and writable by its owner, and as
// root its owner and group. Otherwise it is 0600, and as root ownerOfWhatIsMadeIn its directory.
struct NewFile {
    mode_t mode = 0600;
    std::optional<Owner> owner;
};

NewFile newFileReplacing(const std::string& path, const std::string& directory) {
    NewFile made;
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        made.mode = (status.st_mode & 0777) | 0600;
        if (geteuid() == 0) made.owner = Owner{status.st_uid, status.st_gid};
    } else if (geteuid() == 0 && stat(directory.c_str(), &status) == 0) {
        made.owner = ownerOfWhatIsMadeIn(status);
    }
    return made;
}

// Whether an open that failed so found what holds no one's data, and a state file may take its
// place: a link in a loop, a socket (ENXIO, or EOPNOTSUPP as POSIX has it). A file that cannot
// be opened for another reason (its permissions, say) may hold what its owner wrote.
bool holdsNoOnesData(int openError) {
    return openError == ELOOP || openError == ENXIO || openError == EOPNOTSUPP;
}

}  // namespace

const ReplaceCalls& systemReplaceCalls() {
    static constexpr ReplaceCalls calls{::write, flushToDisk, ::close, ::rename};
    return calls;
}

StateFile::StateFile(std::optional<std::string> directory, std::string_view name,
                     const ReplaceCalls& calls)
    : calls_(&calls) {
    if (!directory) return;
    path_.reserve(directory->size() + 1 + name.size());
    path_.append(*directory).append(1, '/');
    nameAt_ = path_.size();
    path_.append(name);
}

// What a reader finds under the name: the bytes, nothing where there is no such file yet, or why
// they cannot be had; and whether a state file may take the place of what stands there.
struct StateFile::Found {
    Result<std::optional<std::string>> contents;
    bool replaceable = true;
};

StateFile::Found StateFile::find() const {
    if (path_.empty()) return {SystemError{"locate", "", ENOENT}, false};
    const auto file = openStateFileForReading(path_.c_str());
    if (!file) {
        const int code = file.error().code;
        if (code == ENOENT || code == ENOTDIR) return {std::nullopt, true};
        return {SystemError{"open", path_, code}, holdsNoOnesData(code)};
    }
    struct stat status {};
    if (fstat(file->get(), &status) != 0) return {SystemError{"fstat", path_, errno}, false};
    if (S_ISDIR(status.st_mode)) return {SystemError{"open", path_, EISDIR}, false};
    // A FIFO or a device (a link to /dev/zero reads forever) is no state of ours: it is not read,
    // and the next write replaces it.
    if (!S_ISREG(status.st_mode)) return {SystemError{"open", path_, EINVAL}, true};
    // A file far larger than any state file is no state of ours either, but it may be someone's
    // data: it is neither read nor replaced.
    const auto tooLarge = [&] { return Found{SystemError{"read", path_, EFBIG}, false}; };
    if (status.st_size > static_cast<off_t>(largest)) return tooLarge();
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file->get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {SystemError{"read", path_, errno}, false};
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > largest) return tooLarge();
    }
    return {std::move(bytes), true};
}

Result<std::optional<std::string>> StateFile::read() const { return find().contents; }

Status StateFile::rewrite(
    const std::function<std::string(std::string_view bytes)>& rewritten) const {
    const Found found = find();
    if (!found.replaceable) return found.contents.error();
    const auto& contents = found.contents;
    return replace(rewritten(contents && *contents ? std::string_view(**contents) : ""));
}

Status StateFile::replace(std::string_view contents) const {
    if (path_.empty()) return SystemError{"locate", "", ENOENT};
    // What read() would refuse is not written: the file would be no state of ours from then on,
    // and never replaced again.
    if (contents.size() > largest) return SystemError{"write", path_, EFBIG};
    if (const auto made = makeDirectories(directory()); !made) return made;
    // Through a link to a regular file, its target is replaced, and the link stays as it is.
    const std::string target = regularFileBehindLink(path_).value_or(path_);
    const std::size_t slash = target.rfind('/');
    const std::string targetDirectory = slash == 0 ? "/" : target.substr(0, slash);
    const NewFile newFile = newFileReplacing(target, targetDirectory);
    std::string temporary = target + std::string(partialSuffix) + "XXXXXX";
    FileDescriptor file(mkstemp(temporary.data()));
    if (!file) return SystemError{"mkstemp", temporary, errno};
    // A failure after mkstemp leaves no temporary file behind.
    const auto discard = [&](const Status& failed) {
        SystemError error = failed.error();
        error.path = temporary;
        unlink(temporary.c_str());
        return error;
    };
    const auto fail = [&](const char* operation) {
        return discard(SystemError{operation, {}, errno});
    };
    // The owner first: a change of owner may clear bits of the mode.
    if (newFile.owner && fchown(file.get(), newFile.owner->user, newFile.owner->group) != 0) {
        return fail("fchown");
    }
    if (fchmod(file.get(), newFile.mode) != 0) return fail("fchmod");
    if (fcntl(file.get(), F_SETFD, FD_CLOEXEC) != 0) return fail("fcntl");
    if (const auto written = writeAll(*calls_, file.get(), contents); !written) {
        return discard(written);
    }
    if (const auto flushed = calls_->flush(file.get()); !flushed) return discard(flushed);
    // A failed close may mean lost data. The descriptor is released by close(2) even then.
    if (calls_->close(file.release()) != 0) return fail("close");
    if (calls_->rename(temporary.c_str(), target.c_str()) != 0) return fail("rename");
    // Make the rename itself durable; failing that is no reason to report the write as failed.
    const FileDescriptor listing(open(targetDirectory.c_str(), O_RDONLY | O_CLOEXEC));
    if (listing) static_cast<void>(flushToDisk(listing.get()));
    removeAbandonedTemporaries(targetDirectory, std::string_view(target).substr(slash + 1));
    return {};
}

}  // namespace platform
