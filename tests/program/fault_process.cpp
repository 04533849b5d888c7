#include "fault_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/run_program.h"

namespace fault_process {

pid_t start(const Launch& launch) {
    // Everything the child needs is made before the fork: between fork and exec only
    // async-signal-safe calls.
    std::vector<std::string> envStrings = testing_support::environmentStrings(launch.environment);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvStrings = launch.argv;
    std::vector<char*> argv;
    for (auto& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    const Stream* streams[3] = {&launch.in, &launch.out, &launch.err};
    int sources[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        const Stream& s = *streams[i];
        if (s.kind == Stream::Kind::File) {
            sources[i] = i == 0
                             ? open(s.path.c_str(), O_RDONLY | O_CLOEXEC)
                             : open(s.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (sources[i] < 0) throw std::runtime_error("open " + s.path);
        } else if (s.kind == Stream::Kind::Descriptor) {
            sources[i] = s.fd;
        }
    }

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // Lift the sources clear of 0-2 first, so that placing one never overwrites another.
        for (int i = 0; i < 3; ++i) {
            if (sources[i] >= 0) sources[i] = fcntl(sources[i], F_DUPFD, 10);
        }
        for (int i = 0; i < 3; ++i) {
            if (streams[i]->kind == Stream::Kind::Inherit) continue;
            if (sources[i] >= 0) {
                dup2(sources[i], i);
            } else {
                close(i);
            }
        }
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (launch.defaultSigpipe) signal(SIGPIPE, SIG_DFL);
        for (int ignored : launch.ignored) signal(ignored, SIG_IGN);
        if (launch.ownProcessGroup) setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Here as well, so that the group is there before anything is sent to it.
    if (launch.ownProcessGroup) setpgid(pid, pid);
    for (int i = 0; i < 3; ++i) {
        if (streams[i]->kind == Stream::Kind::File) close(sources[i]);
    }
    return pid;
}

Ended wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid");
    }
    Ended ended;
    // After a death by signal, status keeps its -1.
    if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    return ended;
}

std::optional<Ended> ifEnded(pid_t pid) {
    int status = 0;
    pid_t done;
    while ((done = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done < 0) throw std::runtime_error("waitpid");
    if (done != pid) return std::nullopt;
    Ended ended;
    if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    return ended;
}

std::optional<Ended> waitAtMost(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Polls about every 5 ms; with zero or negative seconds the loop is skipped and the child
    // killed at once.
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            Ended ended;
            if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
            return ended;
        }
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    // Reaps the killed child, so that no zombie remains.
    wait(pid);
    return std::nullopt;
}

void onTerminal(Launch& launch, const testing_support::PseudoTerminal& terminal) {
    launch.in = launch.out = launch.err = Stream::descriptor(terminal.terminal());
}

std::optional<Ended> answerOnTerminal(testing_support::PseudoTerminal& terminal, pid_t pid,
                                      const std::string& question, const std::string& answer) {
    const std::string shown = terminal.readUntil(question, 30);
    EXPECT_TRUE(shown.ends_with(question)) << shown;
    EXPECT_TRUE(terminal.waitUntilInputIsTaken(30)) << "what was typed before is still there";
    terminal.type(answer);
    std::optional<Ended> ended;
    (void)terminal.readUntilEnded([&] { return (ended = ifEnded(pid)).has_value(); }, 30);
    terminal.closeTerminal();
    if (!ended) ended = waitAtMost(pid, 10);
    return ended;
}

}  // namespace fault_process
