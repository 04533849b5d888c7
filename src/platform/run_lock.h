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

// A flock(2) on the first of `name`, `name`.1, .2 and .3 that is, or can be made, a file of the
// user's that no one else may open; else on the directory, where no one else may. It dies with
// the process, and what stands under a name that will not do is neither followed nor replaced.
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
