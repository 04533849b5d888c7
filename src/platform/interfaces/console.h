#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/interfaces/system_error.h"

namespace platform {

// How standard output has fared since the process started, by its first failure to write,
// flush or close it.
struct OutputState {
    enum class State {
        Delivered,   // everything written to it reached it
        ReaderGone,  // its reader went away (a closed pipe, as with `| head -c 1`): it wanted no
                     // more, which is no failure
        Failed,      // it did not take what was written to it: `failure` says how
    };
    State state = State::Delivered;
    SystemError failure;  // the first failure; for Failed only
};

// The process's standard streams. Standard output is buffered and flushed on request and at
// exit; standard error is written at once.
class Console {
public:
    virtual ~Console() = default;
    virtual void writeOut(std::string_view text) = 0;
    virtual void writeErr(std::string_view text) = 0;
    // Flushes standard output, and tells how it has fared so far: the state that closeOut will
    // report, unless a later write fails.
    virtual OutputState flushOut() = 0;
    // Flushes and closes standard output, the last thing done with it before the process ends,
    // and tells how it fared. A stream that was never written to need not be closed.
    virtual OutputState closeOut() = 0;
    // The first `keep` bytes of one line of standard input, without its line end ("\n", or
    // "\r\n" as a terminal or file from elsewhere may send it); the rest of the line is read and
    // discarded, so that a line of any length takes no more memory than that. Nothing when
    // input ends before any character was read. A last line without a line end is still a line.
    // Waits for the line however standard input was opened: a descriptor that is non-blocking
    // (left so by another program on the same terminal, say) is waited on, and left as it is.
    virtual std::optional<std::string> readLine(std::size_t keep) = 0;
};

}  // namespace platform
