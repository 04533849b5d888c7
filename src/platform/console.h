#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/interfaces/console.h"

namespace platform {

// The real standard streams. Output goes through the C library's buffered stdio; standard output
// is closed by closeOut only when something was written to it, and otherwise left to exit.
// Input is read straight from descriptor 0, and never past what the line took, so that what
// follows is left to a child that later shares standard input: a terminal in canonical mode
// hands out one line per read and a regular file is set back, so both are read in blocks;
// anything else (a pipe, a terminal in raw mode) one byte at a time.
class SystemConsole final : public Console {
public:
    void writeOut(std::string_view text) override;
    void writeErr(std::string_view text) override;
    OutputState flushOut() override;
    OutputState closeOut() override;
    std::optional<std::string> readLine(std::size_t keep) override;
    void discardTypedAhead() override;
};

// Puts the null device on each of descriptors 0 to 2 that is closed, first thing: else the next
// file opened takes the number (the summary went into the lock's file). A closed standard output
// still fails for SystemConsole (EBADF) rather than vanish as if shown.
void openMissingStandardStreams();

// Ends the process at once, without the C library's exit: nothing buffered is flushed and no
// exit handler runs (those that C++'s static constructors register only free memory). Only for
// a process that has written nothing.
[[noreturn]] void endProcessAtOnce(int status);

}  // namespace platform
