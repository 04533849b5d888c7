#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interfaces/result.h"

namespace platform {

// Receives a child's standard output, chunk by chunk, as it arrives.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void consume(std::string_view chunk) = 0;
};

// What a caller wants to hear of a child whose output is slow to end: when the output has not
// ended `delay` after the child's start, `stillWaiting` is called once, on the calling thread,
// and reading goes on as before. Without `stillWaiting` the output is simply read. When a signal
// passed on to the child is about to end this process, `beforeEndingBySignal` is called first,
// on the calling thread, once the child has ended: the last moment to tidy what `stillWaiting`
// showed.
struct SlowOutput {
    std::chrono::milliseconds delay{0};
    std::function<void()> stillWaiting;
    std::function<void()> beforeEndingBySignal;
};

// Starts child processes and waits for them. `arguments` is the whole argument vector; its first
// element is the path of the executable. Standard input, the environment and the working
// directory are inherited. Exit statuses are not reported: nothing that uses this needs them.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Standard output on a pipe read to end of file into `sink`, standard error on the null
    // device; then waits for the child. Fails when the child could not be started, or its
    // streams could not be set up so (it is then not started). A SIGINT, SIGTERM or SIGHUP sent
    // to this process meanwhile (each one that is not ignored) is passed on to the child, which
    // is read on and waited for; once the child has ended, this process ends by that signal, as
    // in runAttached, and no child outlives it. The output is then not waited for: a helper of
    // the child's that still holds the pipe keeps nothing waiting.
    virtual Status runCapturingOutput(const std::vector<std::string>& arguments, OutputSink& sink,
                                      const SlowOutput& slow) = 0;
    // The child shares this process's standard streams (the user's terminal) and is waited for.
    // Meanwhile this process ignores SIGINT and SIGQUIT, as system(3) does, so that Ctrl-C stops
    // the child and not this process. A SIGTERM or SIGHUP sent to this process meanwhile is
    // passed on to the child; once the child has ended, this process ends by that signal, as it
    // would have at once without a child to see to. Fails when the child could not be started.
    virtual Status runAttached(const std::vector<std::string>& arguments) = 0;
};

// Children through posix_spawn.
class SystemProcessRunner final : public ProcessRunner {
public:
    Status runCapturingOutput(const std::vector<std::string>& arguments, OutputSink& sink,
                              const SlowOutput& slow) override;
    Status runAttached(const std::vector<std::string>& arguments) override;
};

}  // namespace platform
