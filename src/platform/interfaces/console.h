#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "cli/ports.h"

namespace platform {

// The platform's name for the library's state of standard output, which the console reports too.
using OutputState = cli::OutputState;

// The process's standard streams as the run uses them: the library's output, which the exit step
// writes and closes, and what the run needs beyond it, a flush before the question and the line
// of the answer.
class Console : public cli::Output {
public:
    // Flushes standard output, and tells how it has fared so far: the state that closeOut will
    // report, unless a later write fails.
    virtual OutputState flushOut() = 0;
    // The first `keep` bytes of one line of standard input without its "\n" or "\r\n"; nothing
    // at end of input. Read no further than 4 KiB (a terminal's line), so endless input ends too;
    // a non-blocking descriptor is waited on.
    virtual std::optional<std::string> readLine(std::size_t keep) = 0;
    // Where standard input is a terminal, throws away what was typed and not yet read.
    virtual void discardTypedAhead() = 0;
};

}  // namespace platform
