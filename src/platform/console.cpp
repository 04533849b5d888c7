#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// Standard output is one per process, and so is the note of its first failure, of anything
// written to it and of its closing: every SystemConsole shares them. Plain values, so that
// nothing is constructed before main or destroyed at exit.
struct OutFailure {
    bool noted = false;
    int code = 0;
};
OutFailure outFailure;
bool outWritten = false;
bool outClosed = false;
bool outMissing = false;  // descriptor 1 was closed when the process started

void noteOutFailure(int code) {
    if (!outFailure.noted) outFailure = {true, code};
}

// How standard output has fared so far, by its first failure.
OutputState outputState() {
    if (!outFailure.noted) return {};
    // A reader that has gone away wanted no more: what it did not take is no loss.
    if (outFailure.code == EPIPE) return {OutputState::State::ReaderGone, 0};
    return {OutputState::State::Failed, outFailure.code};
}

// Blocks until descriptor `fd` has input, or its end, to read; false when it cannot be waited
// on at all.
bool waitForInput(int fd) {
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        const int polled = poll(&readable, 1, -1);
        if (polled < 0 && errno == EINTR) continue;
        return polled > 0 && (readable.revents & POLLNVAL) == 0;
    }
}

// One line put together from the blocks read: its first `keep` bytes, its length, and whether
// its line end has been seen.
class LineAssembly {
public:
    explicit LineAssembly(std::size_t keep) : keep_(keep) {}

    // Takes the next bytes; the number of them that belong to the line, its line feed
    // included. Fewer than given only once the line is complete.
    std::size_t take(std::string_view bytes) {
        if (bytes.empty()) return 0;
        readAny_ = true;
        const std::size_t feed = bytes.find('\n');
        const std::string_view content = bytes.substr(0, feed);
        if (kept_.size() < keep_) kept_.append(content.substr(0, keep_ - kept_.size()));
        if (!content.empty()) {
            length_ += content.size();
            endsInReturn_ = content.back() == '\r';
        }
        if (feed == std::string_view::npos) return bytes.size();
        complete_ = true;
        return feed + 1;
    }
    bool complete() const { return complete_; }

    // The line without its line end, as much of it as is kept.
    std::optional<std::string> finish() && {
        if (!readAny_) return std::nullopt;
        if (complete_ && endsInReturn_) --length_;
        if (kept_.size() > length_) kept_.resize(length_);
        return std::move(kept_);
    }

private:
    std::size_t keep_;
    std::string kept_;
    std::size_t length_ = 0;  // of the content before the line feed
    bool endsInReturn_ = false;
    bool readAny_ = false;
    bool complete_ = false;
};

enum class InputKind { Bytewise, LineAtATime, Rewindable };

// More than a terminal's line holds (4 KiB on Linux, 1 KiB on macOS).
constexpr std::size_t longestLine = 4096;

InputKind inputKind(int fd) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return InputKind::Rewindable;
    termios settings{};
    if (tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) != 0) {
        return InputKind::LineAtATime;
    }
    return InputKind::Bytewise;
}

}  // namespace

void SystemConsole::writeOut(std::string_view text) {
    if (outClosed || text.empty()) return;
    if (outMissing) {
        noteOutFailure(EBADF);
        return;
    }
    outWritten = true;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        noteOutFailure(errno);
    }
}

void SystemConsole::writeErr(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

OutputState SystemConsole::flushOut() {
    if (!outClosed && std::fflush(stdout) != 0) noteOutFailure(errno);
    return outputState();
}

OutputState SystemConsole::closeOut() {
    if (!outClosed) {
        outClosed = true;
        if (std::fflush(stdout) != 0) noteOutFailure(errno);
        // A failure that left no errno behind, as after a write by other means than ours.
        if (std::ferror(stdout) != 0) noteOutFailure(EIO);
        // Where data is written back late (NFS, a full disk on some systems), close says so.
        // Without anything written there is nothing to hear about, and the stream is left to
        // exit: most starts write nothing at all.
        if (outWritten && std::fclose(stdout) != 0) noteOutFailure(errno);
    }
    return outputState();
}

std::optional<std::string> SystemConsole::readLine(std::size_t keep) {
    LineAssembly line(keep);
    const InputKind kind = inputKind(STDIN_FILENO);
    char buffer[longestLine];
    std::size_t taken = 0;
    while (!line.complete() && taken < longestLine) {
        const std::size_t block = kind == InputKind::Bytewise ? 1 : longestLine - taken;
        const ssize_t got = read(STDIN_FILENO, buffer, block);
        if (got < 0 && errno == EINTR) continue;
        // Non-blocking input (the file status flags of a terminal are shared by every process
        // on it, and a program that crashed may have left them so) that has nothing yet has not
        // ended: the answer is waited for, the flags left as they are.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitForInput(STDIN_FILENO)) continue;
            break;
        }
        if (got <= 0) break;
        const auto size = static_cast<std::size_t>(got);
        const std::size_t used = line.take(std::string_view(buffer, size));
        taken += used;
        if (used < size && kind == InputKind::Rewindable) {
            // What was read past the line end goes back, for whoever reads the file next.
            lseek(STDIN_FILENO, -static_cast<off_t>(size - used), SEEK_CUR);
        }
    }
    return std::move(line).finish();
}

void SystemConsole::discardTypedAhead() {
    if (isatty(STDIN_FILENO) == 1) tcflush(STDIN_FILENO, TCIFLUSH);
}

void openMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) outMissing = true;
        // The lowest free number is this one, since the ones below it are open by now.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void endProcessAtOnce(int status) { _exit(status); }

}  // namespace platform
