#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

void SystemConsole::writeOut(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void SystemConsole::writeErr(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void SystemConsole::flushOut() { std::fflush(stdout); }

std::optional<std::string> SystemConsole::readLine() {
    std::string line;
    bool readAny = false;
    for (;;) {
        char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        readAny = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            break;
        }
        line.push_back(c);
    }
    if (!readAny) return std::nullopt;
    return line;
}

void openMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is this one, since the ones below it are open by now.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void exitProcess(int status) { std::exit(status); }

}  // namespace platform
