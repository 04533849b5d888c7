#pragma once

#include <optional>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/interfaces/environment.h"

namespace platform {

// A per-user lock that keeps two runs that start together from both doing the job.
class RunLock {
public:
    // Three outcomes, not a success and a failure: another process holding the lock is no
    // failure, and a lock that cannot be had at all fails nothing either, since the run then goes
    // ahead without one; a run acts on each in its own way.
    enum class Attempt {
        Acquired,     // held by this process until release()
        Busy,         // another process holds it
        Unavailable,  // no lock can be had at all (no state directory, permissions...)
    };
    virtual ~RunLock() = default;
    // Never waits.
    virtual Attempt tryAcquire() = 0;
    virtual void release() = 0;
};

// An advisory flock(2) on a file, created (0600, directory 0700) when missing. The lock dies with
// the process, so a crashed run never leaves it stuck, and children do not inherit it.
//
// The file is the first of `name`, `name`.1, `name`.2 and `name`.3 that is a regular file of this
// user's or can be created as one; nothing under the other names is followed, opened for
// writing, replaced or removed. Whatever else stands under a name (someone else's file, such as
// root's from a run under sudo, a directory, a socket, a FIFO, a link, dangling or not) moves
// the lock to the next name, for good. Where none of the names will do, or no file can be made
// in the directory (one the user may not write), the lock is a flock on the directory itself,
// when it is the user's: a start goes ahead without the lock only where it is not, or there is
// no directory at all.
class FileRunLock final : public RunLock {
public:
    FileRunLock(std::optional<std::string> directory, std::string name);
    // The system's lock of the user whose environment this is (systemRunLockPlace), looked for at
    // the first attempt: most starts end before they need it.
    explicit FileRunLock(const Environment& environment);
    Attempt tryAcquire() override;
    void release() override;

private:
    const Environment* environment_ = nullptr;  // until the place is looked for
    std::optional<std::string> directory_;
    std::string name_;
    FileDescriptor file_;  // open while the lock is held
};

}  // namespace platform
