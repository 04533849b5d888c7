#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Receives a child's standard output, chunk by chunk, as it arrives.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void consume(std::string_view chunk) = 0;
};

// Starts child processes and waits for them. `arguments` is the whole argument vector; its first
// element is the path of the executable. Standard input, the environment and the working
// directory are inherited. Exit statuses are not reported: nothing that uses this needs them.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Standard output on a pipe read to end of file into `sink`, standard error on the null
    // device; then waits for the child. False when the child could not be started.
    virtual bool runCapturingOutput(const std::vector<std::string>& arguments,
                                    OutputSink& sink) = 0;
    // The child shares this process's standard streams (the user's terminal) and is waited for.
    // Meanwhile this process ignores SIGINT and SIGQUIT, as system(3) does, so that Ctrl-C stops
    // the child and not this process. False when the child could not be started.
    virtual bool runAttached(const std::vector<std::string>& arguments) = 0;
};

// Children through posix_spawn.
class SystemProcessRunner final : public ProcessRunner {
public:
    bool runCapturingOutput(const std::vector<std::string>& arguments, OutputSink& sink) override;
    bool runAttached(const std::vector<std::string>& arguments) override;
};

}  // namespace platform
