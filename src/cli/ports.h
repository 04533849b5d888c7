#pragma once

// The services of the system that the library reads and writes, as narrow interfaces that the
// library owns: a program that uses it implements them (the real ones and its tests' fakes), and
// extends them where it needs more. Nothing here is used by the library that it does not use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// How standard output has fared since the process started, by its first failure to write, flush
// or close it.
struct OutputState {
    enum class State {
        Delivered,   // everything written to it reached it
        ReaderGone,  // its reader went away (a closed pipe, as with `| head -c 1`): it wanted no
                     // more, which is no failure
        Failed,      // it did not take what was written to it: `failure` says why
    };
    State state = State::Delivered;
    int failure = 0;  // Failed: the errno of the first failure
};

// The process's standard streams as the exit step uses them. Standard output may be buffered;
// standard error is written at once.
class Output {
public:
    virtual ~Output() = default;
    virtual void writeOut(std::string_view text) = 0;
    virtual void writeErr(std::string_view text) = 0;
    // Flushes and closes standard output, the last thing done with it before the process ends,
    // and tells how it fared. A stream that was never written to need not be closed.
    virtual OutputState closeOut() = 0;
};

// Read access to the process environment: COLUMNS and LINES, SHELL, and what the completion
// scripts export for their callbacks.
class Environment {
public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

struct WindowSize {
    std::int64_t columns = 0;
    std::int64_t rows = 0;

    bool operator==(const WindowSize&) const = default;
};

// The screen behind standard output, which the help screen is fitted to.
class Screen {
public:
    virtual ~Screen() = default;
    // Nothing when standard output is not a terminal or the terminal does not tell its size.
    virtual std::optional<WindowSize> windowSize() const = 0;
};

}  // namespace cli
