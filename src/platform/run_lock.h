#pragma once

#include <sys/file.h>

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
// user's that no one else may open (which could hold it for as long as they like), or can be
// created as one; what stands under the other names (root's file from a run under sudo, a
// directory, a socket, a link) is neither followed nor replaced. Where none will do, the lock is
// the directory itself, where no one else may open it; otherwise there is none.
class FileRunLock final : public RunLock {
public:
    // The call that takes the lock, as flock(2).
    using Flock = int (*)(int fd, int operation);

    // `lockCall` stands in for flock(2) in tests.
    FileRunLock(std::optional<std::string> directory, std::string name, Flock lockCall = ::flock);
    // The system's lock of the user whose environment this is (systemRunLockPlace), looked for at
    // the first attempt: most starts end before they need it.
    explicit FileRunLock(const Environment& environment);
    Attempt tryAcquire() override;
    void release() override;

private:
    const Environment* environment_ = nullptr;  // until the place is looked for
    std::optional<std::string> directory_;
    std::string name_;
    Flock flock_ = ::flock;
    FileDescriptor file_;  // open while the lock is held
};

}  // namespace platform
