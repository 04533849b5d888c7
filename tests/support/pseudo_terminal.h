#pragma once

#include <functional>
#include <string>

namespace testing_support {

// A pseudo-terminal of a given size, made with the POSIX calls (posix_openpt, grantpt,
// unlockpt, ptsname), so the same on Linux and macOS. A program is given the terminal side as
// its standard streams; the test writes what the user types on the other side and reads what
// the terminal shows, after the terminal's output processing (a line feed arrives as "\r\n").
class PseudoTerminal {
public:
    PseudoTerminal(int columns, int rows);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The terminal side, for the program's standard streams.
    int terminal() const { return terminal_; }
    // Closes this process's copy of the terminal side. Where the program shares it, only once
    // what it wrote has been read: macOS throws away what a terminal holds once no one has its
    // terminal side open.
    void closeTerminal();
    // Types `text` as the user would.
    void type(const std::string& text);
    // Types `line` (ending in "\n"), reads its echo, and waits until the terminal holds it as
    // input.
    void typeAhead(const std::string& line);
    // Waits (`seconds` at most) until the terminal holds no whole line of input: a reader took it,
    // or it was thrown away. Typed ahead before a program's question, the line is gone once the
    // program has thrown away what was typed before it, and an answer typed then is read.
    bool waitUntilInputIsTaken(double seconds);
    // Everything shown until the output ends, or until `seconds` have passed.
    std::string readAll(double seconds);
    // What is shown from now until it ends with `ending`, the output ends, or `seconds` have
    // passed.
    std::string readUntil(const std::string& ending, double seconds);
    // What is shown from now until `ended` says the program has ended, or `seconds` have passed,
    // and then all that the terminal still holds. Needs this process's copy of the terminal side,
    // which keeps the output from ending when the program's copies are closed.
    std::string readUntilEnded(const std::function<bool()>& ended, double seconds);

private:
    int controller_ = -1;
    int terminal_ = -1;
};

// The screen that `shown` leaves on a terminal wide enough for every line and tall enough never to
// scroll: printable bytes overwrite at the cursor, "\r" returns to the first column, "\b" goes back
// one, "\n" and VT100's index (ESC D) go down a line, its reverse index (ESC M) up one, and ESC 7
// and ESC 8 save and restore the cursor. Other controls are not expected. Trailing blanks of each
// line are dropped.
std::string screenOf(const std::string& shown);

}  // namespace testing_support
