#include "support/tmux_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace testing_support {

TmuxSession::TmuxSession(std::string tmux, std::string socket,
                         std::map<std::string, std::string> environment)
    : tmux_(std::move(tmux)), socket_(std::move(socket)), environment_(std::move(environment)) {
    environment_["TERM"] = "xterm";
}

TmuxSession::~TmuxSession() { (void)command({"kill-server"}); }

ProgramResult TmuxSession::command(std::vector<std::string> arguments) const {
    ProgramRun run;
    run.program = tmux_;
    run.arguments = {"-S", socket_, "-f", "/dev/null"};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.environment = environment_;
    return runProgram(run);
}

std::string TmuxSession::screen(bool joined) const {
    std::vector<std::string> capture = {"capture-pane", "-p", "-S", "-", "-t", "t"};
    if (joined) capture.push_back("-J");
    std::string rows;
    std::istringstream text(command(capture).out);
    for (std::string row; std::getline(text, row);) {
        row.erase(row.find_last_not_of(' ') + 1);
        rows += row + "\n";
    }
    while (rows.ends_with("\n\n")) rows.pop_back();
    return rows;
}

bool TmuxSession::waitFor(const std::function<bool(const std::string&)>& shown, bool joined) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (shown(screen(joined))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int TmuxSession::columns() const {
    std::string tty = command({"display-message", "-p", "-t", "t", "#{pane_tty}"}).out;
    tty.erase(tty.find_last_not_of('\n') + 1);
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    winsize size{};
    const int asked = ioctl(fd, TIOCGWINSZ, &size);
    close(fd);
    return asked == 0 ? size.ws_col : -1;
}

std::unique_ptr<TmuxSession> tmuxRunning(const std::string& tmux, const std::string& socket,
                                         const std::map<std::string, std::string>& environment,
                                         int columns, const std::string& script) {
    auto session = std::make_unique<TmuxSession>(tmux, socket, environment);
    const auto started =
        session->command({"new-session", "-d", "-s", "t", "-x", std::to_string(columns), "-y", "24",
                          "/bin/sh", "-c", script, TOVALINE_BINARY});
    EXPECT_EQ(started.status, 0) << started.err;
    return session;
}

}  // namespace testing_support
