#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The process's standard streams. Standard output is buffered and flushed on request and at
// exit; standard error is written at once.
class Console {
public:
    virtual ~Console() = default;
    virtual void writeOut(std::string_view text) = 0;
    virtual void writeErr(std::string_view text) = 0;
    virtual void flushOut() = 0;
    // One line of standard input without its line end ("\n", or "\r\n" as a terminal or file
    // from elsewhere may send it); nothing when input ends before any character was read. A last
    // line without a line end is still a line.
    virtual std::optional<std::string> readLine() = 0;
};

// The real standard streams. Output goes through the C library's buffered stdio; input is read
// straight from descriptor 0 one byte at a time, so that nothing past the answer line is taken
// from a child that later shares standard input.
class SystemConsole final : public Console {
public:
    void writeOut(std::string_view text) override;
    void writeErr(std::string_view text) override;
    void flushOut() override;
    std::optional<std::string> readLine() override;
};

// Puts the null device on each of descriptors 0, 1 and 2 that is closed. Otherwise the next file
// the process opens takes that number: with standard output closed, the summary and the prompt
// were written into the run lock's file, and with standard input closed the answer was read
// from it. Called first thing in the process.
void openMissingStandardStreams();

// Ends the process through the C library's exit, which flushes buffered standard output.
[[noreturn]] void exitProcess(int status);

}  // namespace platform
