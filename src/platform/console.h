#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace platform {

// The process's standard streams. Standard output is buffered and flushed on request and at
// exit; standard error is written at once.
class Console {
public:
    virtual ~Console() = default;
    virtual void writeOut(std::string_view text) = 0;
    virtual void writeErr(std::string_view text) = 0;
    virtual void flushOut() = 0;
    // Flushes and closes standard output, the last thing done with it before the process ends.
    // The first failure to write, flush or close it since the process started; nothing when
    // everything written reached it. A stream that was never written to need not be closed.
    virtual std::optional<SystemError> closeOut() = 0;
    // The first `keep` bytes of one line of standard input, without its line end ("\n", or
    // "\r\n" as a terminal or file from elsewhere may send it); the rest of the line is read and
    // discarded, so that a line of any length takes no more memory than that. Nothing when
    // input ends before any character was read. A last line without a line end is still a line.
    virtual std::optional<std::string> readLine(std::size_t keep) = 0;
};

// The real standard streams. Output goes through the C library's buffered stdio; standard output
// is closed by closeOut only when something was written to it, and otherwise left to exit.
// Input is read straight from descriptor 0, and never past the line end, so that what follows
// is left to a child that later shares standard input: a terminal in canonical mode hands out
// one line per read and a regular file is set back to the line end, so both are read in blocks;
// anything else (a pipe, a terminal in raw mode) one byte at a time.
class SystemConsole final : public Console {
public:
    void writeOut(std::string_view text) override;
    void writeErr(std::string_view text) override;
    void flushOut() override;
    std::optional<SystemError> closeOut() override;
    std::optional<std::string> readLine(std::size_t keep) override;
};

// Puts the null device on each of descriptors 0, 1 and 2 that is closed. Otherwise the next file
// the process opens takes that number: with standard output closed, the summary and the prompt
// were written into the run lock's file, and with standard input closed the answer was read
// from it. Called first thing in the process.
void openMissingStandardStreams();

// Ends the process through the C library's exit, which flushes buffered standard output.
[[noreturn]] void exitProcess(int status);

// Ends the process at once, without the C library's exit: nothing buffered is flushed and no
// exit handler runs (those that C++'s static constructors register only free memory). Only for
// a process that has written nothing.
[[noreturn]] void endProcessAtOnce(int status);

}  // namespace platform
