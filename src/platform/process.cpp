#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {

namespace {

std::vector<char*> argumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> vector;
    vector.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
    vector.push_back(nullptr);
    return vector;
}

void waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// A pipe whose two ends are not inherited by children (the child gets the write end through
// dup2, which clears the flag on the copy).
bool makePipe(int (&ends)[2]) {
    if (pipe(ends) != 0) return false;
    for (int end : ends) {
        if (fcntl(end, F_SETFD, FD_CLOEXEC) != 0) {
            close(ends[0]);
            close(ends[1]);
            return false;
        }
    }
    return true;
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

}  // namespace

bool SystemProcessRunner::runCapturingOutput(const std::vector<std::string>& arguments,
                                             OutputSink& sink) {
    if (arguments.empty()) return false;
    int ends[2];
    if (!makePipe(ends)) return false;
    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto argv = argumentVector(arguments);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (got == 0) break;
        sink.consume(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    close(ends[0]);
    waitFor(pid);
    return true;
}

bool SystemProcessRunner::runAttached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    // As system(3): ignore SIGINT and SIGQUIT and block SIGCHLD while the child runs; the child
    // starts with the dispositions and mask this process had before.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previousInterrupt {
    }, previousQuit{};
    sigaction(SIGINT, &ignore, &previousInterrupt);
    sigaction(SIGQUIT, &ignore, &previousQuit);
    sigset_t childSignal, previousMask;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, &previousMask);

    SpawnAttributes attributes;
    sigset_t defaults;
    sigemptyset(&defaults);
    if (previousInterrupt.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
    if (previousQuit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(attributes.get(), &defaults);
    posix_spawnattr_setsigmask(attributes.get(), &previousMask);
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    auto argv = argumentVector(arguments);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], nullptr, attributes.get(), argv.data(), environ);
    if (spawned == 0) waitFor(pid);

    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGQUIT, &previousQuit, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    return spawned == 0;
}

}  // namespace platform
