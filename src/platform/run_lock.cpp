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

// Whether an error of open(2) says what stands under the name, and so says the same to every
// start of this user: someone else's file or one this user may not read, a directory, a socket,
// a link (O_NOFOLLOW: ELOOP, or EMLINK on FreeBSD), a file being executed, a directory that
// cannot be written (a missing file is not made there). Every other error
// (no descriptors or memory left, an I/O error, a full disk) could differ from one start to the
// next.
bool saysWhatStandsThere(int error) {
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

// Opens, or creates, the lock file `path`. Read-only, which is all that flock needs: a file of
// this user's that it may not write still serves. O_NONBLOCK: a FIFO under the name would hold
// the open until something opened it for writing; O_NOFOLLOW: a link, dangling or not, would
// have its target created or locked.
LockFile openLockFile(const std::string& path) {
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                  0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return {saysWhatStandsThere(errno) ? LockFile::State::Unusable : LockFile::State::Failed,
                {}};
    }
    FileDescriptor file(fd);
    struct stat status {};
    if (fstat(file.get(), &status) != 0) return {LockFile::State::Failed, {}};
    // Someone else's file could be held by them, for as long as they like; a FIFO or a device is
    // no file to lock.
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
        return {LockFile::State::Unusable, {}};
    }
    return {LockFile::State::Usable, std::move(file)};
}

// The directory itself, where it is this user's: the lock of last resort, for a directory under
// every one of whose names something else stands, or one that the user may not write (a state
// directory of mode 0500), where no file can be made.
LockFile openDirectory(const std::string& path) {
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {LockFile::State::Failed, {}};
    FileDescriptor directory(fd);
    struct stat status {};
    if (fstat(directory.get(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid()) {
        return {LockFile::State::Failed, {}};
    }
    return {LockFile::State::Usable, std::move(directory)};
}

}  // namespace

FileRunLock::FileRunLock(std::optional<std::string> directory, std::string name)
    : directory_(std::move(directory)), name_(std::move(name)) {}

FileRunLock::FileRunLock(const Environment& environment) : environment_(&environment) {}

// Why two starts never both hold the lock: every start walks the same names in the same order
// and takes the first that is, or can be made, a regular file of this user's, and it never
// removes, renames or replaces anything under any of them. A name changes only from missing to
// such a file (O_CREAT: whichever start creates it, the others open that same file), so two
// starts that meet the same names take the same file, and flock lets one of them hold it. What
// makes a start pass a name by (another owner, another kind of file, a link, the permissions,
// a read-only directory) makes every other start of this user pass it too, and so past the last
// name every start comes to the directory itself; a failure that could differ between two starts
// ends the walk without a lock instead of moving on, where the other start would not be. Only
// someone else changing the names (the user removing root's file under the first one) can part
// two starts, and only while a run that began before the change holds the later name.
RunLock::Attempt FileRunLock::tryAcquire() {
    if (file_) return Attempt::Acquired;
    if (environment_ != nullptr) {
        auto place = systemRunLockPlace(*environment_);
        directory_ = std::move(place.directory);
        name_ = std::move(place.name);
        environment_ = nullptr;
    }
    if (!directory_ || !makeDirectories(*directory_)) return Attempt::Unavailable;
    std::string path = *directory_ + "/" + name_;
    const std::size_t nameEnds = path.size();
    LockFile lock{LockFile::State::Unusable, {}};
    for (int tried = 0; tried < lockNames && lock.state == LockFile::State::Unusable; ++tried) {
        path.resize(nameEnds);
        if (tried > 0) path.append(".").append(1, static_cast<char>('0' + tried));
        lock = openLockFile(path);
    }
    if (lock.state == LockFile::State::Unusable) lock = openDirectory(*directory_);
    if (lock.state != LockFile::State::Usable) return Attempt::Unavailable;
    int locked;
    do {
        locked = flock(lock.file.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return errno == EWOULDBLOCK ? Attempt::Busy : Attempt::Unavailable;
    file_ = std::move(lock.file);
    return Attempt::Acquired;
}

// Closing the only descriptor of the open file drops its flock.
void FileRunLock::release() { file_.reset(); }

}  // namespace platform
