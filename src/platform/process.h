#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interfaces/result.h"

namespace platform {

// Receives a child's standard output as it arrives, and says what it amounts to so far.
class OutputSink {
public:
    enum class Progress {
        Partial,   // more is needed
        Whole,     // complete: nothing more is needed, though more could still spoil it
        Unusable,  // nothing that follows can mend it
    };
    virtual ~OutputSink() = default;
    virtual Progress consume(std::string_view chunk) = 0;
};

// What the caller of a capture hears while it waits, each on the calling thread: `stillWaiting`
// once the output has not ended `delay` after the start; `interrupted` as soon as a signal comes
// that is to end this process once the child has ended; `suspending` before this process stops
// for a Ctrl-Z and `resumed` once it goes on.
struct WaitNotices {
    std::chrono::milliseconds delay{0};
    std::function<void()> stillWaiting;
    std::function<void()> interrupted;
    std::function<void()> suspending;
    std::function<void()> resumed;
};

// Starts child processes and waits for them. `arguments` is the whole argument vector, its first
// element the executable's path; the environment and the working directory are inherited. Exit
// statuses are not reported: nothing that uses this needs them.
//
// A SIGTERM or SIGHUP that comes while a child runs ends this process by it once the child has
// ended; it is passed on to the child only where the child could not have received it itself.
// A signal that this process was started ignoring stays ignored, by the child too.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Standard input and error on the null device, standard output read into `sink` until it ends
    // or the sink needs no more of it (Unusable at once, Whole once the child has ended; an
    // unusable output's child is sent a SIGTERM). A SIGINT or SIGQUIT ends this process as
    // SIGTERM does. Fails when the child could not be started.
    virtual Status runCapturingOutput(const std::vector<std::string>& arguments, OutputSink& sink,
                                      const WaitNotices& notices) = 0;
    // The child shares this process's standard streams (the user's terminal). SIGINT and SIGQUIT
    // are the child's alone meanwhile, as in system(3). Fails when the child could not be started.
    virtual Status runAttached(const std::vector<std::string>& arguments) = 0;
};

// Children through posix_spawn.
class SystemProcessRunner final : public ProcessRunner {
public:
    Status runCapturingOutput(const std::vector<std::string>& arguments, OutputSink& sink,
                              const WaitNotices& notices) override;
    Status runAttached(const std::vector<std::string>& arguments) override;
};

}  // namespace platform
