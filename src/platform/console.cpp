#include "platform/console.h"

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
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        readAny = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!readAny) return std::nullopt;
    return line;
}

void exitProcess(int status) { std::exit(status); }

}  // namespace platform
