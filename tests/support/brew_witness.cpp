#include "support/brew_witness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sstream>
#include <thread>

#include "support/run_program.h"

namespace testing_support {

std::vector<std::string> witnessLog(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream text(contentsOf(log));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::size_t linesOf(const std::string& log, const std::string& line) {
    const auto lines = witnessLog(log);
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

bool waitForLine(const std::string& log, const std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (linesOf(log, line) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool waitForLineStarting(const std::string& log, const std::string& start) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        for (const auto& line : witnessLog(log)) {
            if (line.starts_with(start)) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void signalFromElsewhere(pid_t target, int signal) {
    const pid_t sender = fork();
    if (sender == 0) {
        setpgid(0, 0);
        kill(target, signal);
        _exit(0);
    }
    while (sender > 0 && waitpid(sender, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace testing_support
