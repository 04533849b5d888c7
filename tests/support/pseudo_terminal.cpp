#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

PseudoTerminal::PseudoTerminal(int columns, int rows) {
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
    controller_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller_ < 0) fail("posix_openpt");
    if (grantpt(controller_) != 0) fail("grantpt");
    if (unlockpt(controller_) != 0) fail("unlockpt");
    const char* name = ptsname(controller_);
    if (name == nullptr) fail("ptsname");
    terminal_ = open(name, O_RDWR | O_NOCTTY);
    if (terminal_ < 0) fail("open the terminal side");
    // Neither descriptor survives an exec under its own number; copies made with dup2 do, as dup2
    // clears the flag.
    fcntl(controller_, F_SETFD, FD_CLOEXEC);
    fcntl(terminal_, F_SETFD, FD_CLOEXEC);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (ioctl(terminal_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

PseudoTerminal::~PseudoTerminal() {
    closeTerminal();
    if (controller_ >= 0) close(controller_);
}

void PseudoTerminal::closeTerminal() {
    if (terminal_ >= 0) close(terminal_);
    // Makes a second call, such as the destructor's, do nothing.
    terminal_ = -1;
}

void PseudoTerminal::type(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t w = write(controller_, text.data() + written, text.size() - written);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) fail("write to the terminal");
        // A write may take only part of the text; the loop sends the rest.
        written += static_cast<std::size_t>(w);
    }
}

namespace {

// The whole lines of input that the terminal holds, as FIONREAD counts them in canonical mode.
int inputHeld(int terminal) {
    int held = 0;
    if (ioctl(terminal, FIONREAD, &held) != 0) fail("FIONREAD");
    return held;
}

bool waitUntil(const std::function<bool()>& done, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        usleep(2000);
    }
    return true;
}

}  // namespace

void PseudoTerminal::typeAhead(const std::string& line) {
    type(line);
    std::string echo = line;
    if (echo.ends_with("\n")) echo.replace(echo.size() - 1, 1, "\r\n");
    (void)readUntil(echo, 20);
    if (!waitUntil([&] { return inputHeld(terminal_) > 0; }, 20)) fail("the line typed ahead");
}

bool PseudoTerminal::waitUntilInputIsTaken(double seconds) {
    return waitUntil([&] { return inputHeld(terminal_) == 0; }, seconds);
}

// An empty ending switches the suffix test off.
std::string PseudoTerminal::readAll(double seconds) { return readUntil("", seconds); }

std::string PseudoTerminal::readUntil(const std::string& ending, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::string shown;
    for (;;) {
        // Tested before the deadline, so an ending that came with the last read counts even when
        // time has run out.
        if (!ending.empty() && shown.ends_with(ending)) return shown;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return shown;
        pollfd readable{controller_, POLLIN, 0};
        const int polled = poll(&readable, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) continue;
        // A timeout is no error: the caller gets the text so far and must check it for the ending.
        if (polled <= 0) return shown;
        char buffer[4096];
        const ssize_t got = read(controller_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Once no one holds the terminal side: EIO on Linux, the end of file on macOS.
        if (got <= 0) return shown;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string PseudoTerminal::readUntilEnded(const std::function<bool()>& ended, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::string shown;
    while (!ended() && Clock::now() < deadline) shown += readUntil("", 0.01);
    // Written on the terminal side after everything the program wrote, the mark comes back
    // after all of it: what is read up to it is all that the terminal held.
    const std::string mark = "\x01\x02 all shown \x03";
    const char* at = mark.data();
    for (std::size_t left = mark.size(); left > 0;) {
        const ssize_t w = write(terminal_, at, left);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) fail("write the mark to the terminal side");
        at += w;
        left -= static_cast<std::size_t>(w);
    }
    shown += readUntil(mark, seconds);
    if (shown.ends_with(mark)) shown.resize(shown.size() - mark.size());
    return shown;
}

std::string screenOf(const std::string& shown) {
    std::vector<std::string> lines(1);
    std::size_t row = 0, column = 0;
    std::size_t savedRow = 0, savedColumn = 0;
    const auto down = [&] {
        if (++row == lines.size()) lines.emplace_back();
    };
    for (std::size_t at = 0; at < shown.size(); ++at) {
        const char c = shown[at];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            down();
        } else if (c == '\b') {
            if (column > 0) --column;
        } else if (c == '\x1b' && at + 1 < shown.size()) {
            switch (shown[++at]) {
                case '7':
                    savedRow = row;
                    savedColumn = column;
                    break;
                case '8':
                    row = savedRow;
                    column = savedColumn;
                    break;
                case 'D':
                    down();
                    break;
                case 'M':
                    if (row > 0) --row;
                    break;
                default:
                    break;
            }
        } else {
            std::string& line = lines[row];
            if (line.size() <= column) line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    std::string screen;
    for (auto& line : lines) {
        line.erase(line.find_last_not_of(' ') + 1);
        screen += line + "\n";
    }
    return screen;
}

}  // namespace testing_support
