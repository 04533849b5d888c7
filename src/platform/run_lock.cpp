#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/state_directory.h"
#include "platform/system_record.h"

namespace platform {

namespace {

// How many names the lock file may take: the name, then the name and ".1", ".2", ".3".
constexpr int lockNames = 4;
// How many walks a start makes while the name it locked no longer leads to the file it holds:
// someone keeps changing the names, and a start goes without the lock rather than spin.
constexpr int walks = 8;

struct LockFile {
    // Three outcomes, since a name that will not do moves the walk on to the next one, and a
    // failure ends it.
    enum class State {
        Usable,    // `file` is a regular file of this user's, open
        Unusable,  // something else stands under the name, the same for every start of this user
        Failed,    // no file could be had for a reason of this process's (descriptors, memory)
    };
    State state = State::Failed;
    FileDescriptor file;
};

// Whether an error of open(2) comes from what stands under the name, and so is the same for every
// start of this user: someone else's file or one this user may not read, a directory, a socket,
// a link (O_NOFOLLOW: ELOOP, or EMLINK on FreeBSD), a file being executed, a directory that
// cannot be written (a missing file is not made there). Every other error (no descriptors or
// memory left, an I/O error, a full disk) could differ from one start to the next.
bool comesFromWhatStandsThere(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case ELOOP:
        case EMLINK:
        case EISDIR:
        case ENXIO:
        case EOPNOTSUPP:
        case ETXTBSY:
        case EROFS:
            return true;
        default:
            return false;
    }
}

// Whether no one but `owner` can open it, and so hold a flock on it: the owner's, readable by
// its owner (a start of the owner's could not open it otherwise, though root can), and nothing
// for the group or others.
bool isPrivateTo(const struct stat& status, uid_t owner) {
    return status.st_uid == owner && (status.st_mode & S_IRUSR) != 0 && (status.st_mode & 077) == 0;
}

int openRetrying(const char* path, int flags) {
    int fd;
    do {
        fd = open(path, flags, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens, or creates, the lock file `path`. Read-only, which is all that flock needs: a file of
// this user's that it may not write still serves. O_NONBLOCK: a FIFO under the name would hold
// the open until something opened it for writing; O_NOFOLLOW: a link, dangling or not, would
// have its target created or locked. A file this start creates for `giveTo` is made with O_EXCL,
// to know that it is its own to give.
LockFile openLockFile(const std::string& path, uid_t owner, std::optional<Owner> giveTo) {
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = openRetrying(path.c_str(), flags | O_CREAT | (giveTo ? O_EXCL : 0));
    const bool created = giveTo && fd >= 0;
    if (giveTo && fd < 0 && errno == EEXIST) fd = openRetrying(path.c_str(), flags);
    if (fd < 0) {
        return {
            comesFromWhatStandsThere(errno) ? LockFile::State::Unusable : LockFile::State::Failed,
            {}};
    }
    FileDescriptor file(fd);
    if (created && fchown(file.get(), giveTo->user, giveTo->group) != 0) {
        unlink(path.c_str());
        return {LockFile::State::Failed, {}};
    }
    struct stat status {};
    if (fstat(file.get(), &status) != 0) return {LockFile::State::Failed, {}};
    // Someone else's file, or one that others may open, could be held by them for as long as they
    // like; a FIFO or a device is no file to lock.
    if (!S_ISREG(status.st_mode) || !isPrivateTo(status, owner)) {
        return {LockFile::State::Unusable, {}};
    }
    return {LockFile::State::Usable, std::move(file)};
}

// The directory itself, where it is the user's alone: the lock of last resort, for a directory
// under every one of whose names something else stands, or one that the user may not write (a
// state directory of mode 0500), where no file can be made.
LockFile openDirectory(const std::string& path, uid_t owner) {
    const int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOCTTY);
    if (fd < 0) return {LockFile::State::Failed, {}};
    FileDescriptor directory(fd);
    struct stat status {};
    if (fstat(directory.get(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        !isPrivateTo(status, owner)) {
        return {LockFile::State::Failed, {}};
    }
    return {LockFile::State::Usable, std::move(directory)};
}

// Whether `path` leads to the open file still: the name may have been removed or replaced since
// it was opened. A lock file is the name itself; the directory may be reached through links.
bool stillNamed(const std::string& path, const FileDescriptor& file, bool isDirectory) {
    struct stat named {};
    struct stat held {};
    const int found = isDirectory ? stat(path.c_str(), &named) : lstat(path.c_str(), &named);
    return found == 0 && fstat(file.get(), &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

}  // namespace

FileRunLock::FileRunLock(std::optional<std::string> directory, std::string name, Flock lockCall)
    : directory_(std::move(directory)), name_(std::move(name)), flock_(lockCall) {}

FileRunLock::FileRunLock(const Environment& environment) : environment_(&environment) {}

// Why two starts never both hold the lock: every start walks the same names in the same order
// and takes the first that is, or can be made, a regular file of this user's that no one else may
// open, and it never removes, renames or replaces anything under any of them. A name changes only
// from missing to such a file (O_CREAT: whichever start creates it, the others open that same
// file), so two starts that meet the same names take the same file, and flock lets one of them
// hold it; a file whose name was removed or replaced between a start's open and its flock is no
// lock, since the start looks after the flock and walks again. What makes a start pass a name by
// (another owner, the permissions, another kind of file, a link, a read-only directory) makes
// every other start of this user pass it too, and so past the last name every start comes to the
// directory itself; a failure that could differ between two starts ends the walk without a lock
// instead of moving on, where the other start would not be. A start as root in another user's
// directory counts as a start of that user's: it takes what is theirs, and gives them what it
// creates. Only someone else changing the names can part two starts: removing or replacing the
// file that a start holds, or what made starts pass a name by (the user removing root's file under
// the first one), lets a start that begins after the change take another file than one that
// locked before it. So can the moment between a start as root creating a file and giving it away,
// in which a start of the user's that opens it passes it by as root's.
RunLock::Attempt FileRunLock::tryAcquire() {
    if (file_) return Attempt::Acquired;
    if (environment_ != nullptr) {
        auto place = systemRunLockPlace(*environment_);
        directory_ = std::move(place.directory);
        name_ = std::move(place.name);
        environment_ = nullptr;
    }
    if (!directory_ || !makeDirectories(*directory_)) return Attempt::Unavailable;
    for (int walk = 0; walk < walks; ++walk) {
        struct stat directory {};
        if (stat(directory_->c_str(), &directory) != 0) return Attempt::Unavailable;
        const auto giveTo = ownerOfWhatIsMadeIn(directory);
        const uid_t owner = giveTo ? giveTo->user : geteuid();
        std::string path = *directory_ + "/" + name_;
        const std::size_t nameEnds = path.size();
        LockFile lock{LockFile::State::Unusable, {}};
        for (int tried = 0; tried < lockNames && lock.state == LockFile::State::Unusable; ++tried) {
            path.resize(nameEnds);
            if (tried > 0) path.append(".").append(1, static_cast<char>('0' + tried));
            lock = openLockFile(path, owner, giveTo);
        }
        const bool isDirectory = lock.state == LockFile::State::Unusable;
        if (isDirectory) {
            path = *directory_;
            lock = openDirectory(path, owner);
        }
        if (lock.state != LockFile::State::Usable) return Attempt::Unavailable;
        int locked;
        do {
            locked = flock_(lock.file.get(), LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) return errno == EWOULDBLOCK ? Attempt::Busy : Attempt::Unavailable;
        if (stillNamed(path, lock.file, isDirectory)) {
            file_ = std::move(lock.file);
            return Attempt::Acquired;
        }
    }
    return Attempt::Unavailable;
}

// Closing the only descriptor of the open file drops its flock.
void FileRunLock::release() { file_.reset(); }

}  // namespace platform
