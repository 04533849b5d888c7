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
    // The first `keep` bytes of one line of standard input, without its line end ("\n" or
    // "\r\n"); nothing when input ends before a character was read, and a last line without a
    // line end is still a line. A line is read no further than 4 KiB, more than a terminal's line
    // holds, so that endless input ends too. A non-blocking descriptor (another program's leftover
    // on the same terminal) is waited on, and left so.
    virtual std::optional<std::string> readLine(std::size_t keep) = 0;
    // Where standard input is a terminal, throws away what was typed and not yet read.
    virtual void discardTypedAhead() = 0;
};

}  // namespace platform
