#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include "platform/file_descriptor.h"

extern char** environ;

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::vector<char*> argumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> vector;
    vector.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
    vector.push_back(nullptr);
    return vector;
}

void reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The file actions of a spawn. Each step is checked: once one has failed the set-up is not
// ok() and must not be used, so that no child starts with other streams than it should have.
class FileActions {
public:
    FileActions()
        : initialized_(posix_spawn_file_actions_init(&actions_) == 0), ok_(initialized_) {}
    ~FileActions() {
        if (initialized_) posix_spawn_file_actions_destroy(&actions_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void duplicate(int from, int to) {
        if (ok_) ok_ = posix_spawn_file_actions_adddup2(&actions_, from, to) == 0;
    }
    void open(int fd, const char* path, int flags) {
        if (ok_) ok_ = posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0) == 0;
    }
    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    bool initialized_;
    bool ok_;
};

// The attributes of a spawn, checked step by step as the file actions are.
class SpawnAttributes {
public:
    SpawnAttributes() : initialized_(posix_spawnattr_init(&attributes_) == 0), ok_(initialized_) {}
    ~SpawnAttributes() {
        if (initialized_) posix_spawnattr_destroy(&attributes_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // The child starts with these signals at their default action and with this mask.
    void resetSignals(const sigset_t& toDefault, const sigset_t& mask) {
        if (ok_) ok_ = posix_spawnattr_setsigdefault(&attributes_, &toDefault) == 0;
        if (ok_) ok_ = posix_spawnattr_setsigmask(&attributes_, &mask) == 0;
        const auto flags = static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (ok_) ok_ = posix_spawnattr_setflags(&attributes_, flags) == 0;
    }
    bool ok() const { return ok_; }
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
    bool initialized_;
    bool ok_;
};

// Milliseconds from now to `deadline`, rounded up; 0 once it has passed.
int millisecondsUntil(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Reads the pipe to its end into `sink`. While a notice of slow output is due, each read is
// preceded by a poll for at most the time left; once that is over without the end, the notice
// is given and the rest is read without polls, so that output that ends in time costs a poll
// per chunk and nothing else.
void readToEnd(const FileDescriptor& pipe, OutputSink& sink, const SlowOutput& slow,
               SteadyClock::time_point started) {
    bool noticeDue = static_cast<bool>(slow.stillWaiting);
    const auto deadline = started + slow.delay;
    char buffer[65536];
    for (;;) {
        if (noticeDue) {
            const int timeout = millisecondsUntil(deadline);
            pollfd readable{pipe.get(), POLLIN, 0};
            const int polled = timeout == 0 ? 0 : poll(&readable, 1, timeout);
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) noticeDue = false;
            // A failed poll cannot time the wait: the output is then read without a notice.
            if (polled == 0) slow.stillWaiting();
        }
        const ssize_t got = read(pipe.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (got == 0) return;
        sink.consume(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
}

// The child that this process waits for while it runs, and the last signal passed on to it.
// Written by the signal handler, hence of the one type that a handler may write.
volatile std::sig_atomic_t watchedChild = 0;
volatile std::sig_atomic_t passedOn = 0;
static_assert(sizeof(pid_t) <= sizeof(std::sig_atomic_t));

void passOnToChild(int signal) {
    const int saved = errno;
    if (watchedChild > 0) kill(static_cast<pid_t>(watchedChild), signal);
    passedOn = signal;
    errno = saved;
}

// The signals of this process while a child that it waits for runs. SIGTERM and SIGHUP, when at
// their default action, are caught: one sent to this process alone would otherwise end it and
// leave the child running, orphaned (on a terminal that the shell has taken back, for a child
// in the foreground), so it is passed on to the child instead, and this process ends by it once
// the child has ended. SIGCHLD is blocked. For a child in the foreground on the terminal, as in
// system(3), SIGINT and SIGQUIT are ignored as well: the terminal sends them to the child too.
// Everything is put back as it was when the object goes.
class ChildSignals {
public:
    enum class Interrupts { kept, ignored };

    explicit ChildSignals(Interrupts interrupts) : interrupts_(interrupts) {
        for (std::size_t i = 0; i < std::size(handled); ++i) {
            sigaction(handled[i], nullptr, &previous_[i]);
        }
        sigprocmask(SIG_SETMASK, nullptr, &previousMask_);
        sigemptyset(&passed_);
        sigemptyset(&childDefaults_);
        for (std::size_t i = 0; i < std::size(handled); ++i) {
            const bool ignored = previous_[i].sa_handler == SIG_IGN;
            const bool atDefault = previous_[i].sa_handler == SIG_DFL;
            if (!ignored) sigaddset(&childDefaults_, handled[i]);
            if (handled[i] != SIGINT && handled[i] != SIGQUIT && atDefault) {
                sigaddset(&passed_, handled[i]);
            }
        }
    }
    ~ChildSignals() {
        if (!entered_) return;
        for (std::size_t i = 0; i < std::size(handled); ++i) {
            sigaction(handled[i], &previous_[i], nullptr);
        }
        sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    }
    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

    // What the child starts with: the dispositions and mask this process had before.
    const sigset_t& childDefaults() const { return childDefaults_; }
    const sigset_t& childMask() const { return previousMask_; }

    // Before the child is started. The signals to pass on stay blocked until the child is
    // known, so that none arrives with no one to pass it to.
    void enter() {
        entered_ = true;
        passedOn = 0;
        sigset_t blocked = passed_;
        sigaddset(&blocked, SIGCHLD);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        if (interrupts_ == Interrupts::ignored) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGINT, &ignore, nullptr);
            sigaction(SIGQUIT, &ignore, nullptr);
        }
        struct sigaction passOn {};
        passOn.sa_handler = passOnToChild;
        passOn.sa_mask = passed_;
        for (int signal : {SIGTERM, SIGHUP}) {
            if (sigismember(&passed_, signal) == 1) sigaction(signal, &passOn, nullptr);
        }
    }

    // Once the child is started: from now on a signal is passed on to it.
    void watch(pid_t pid) {
        watchedChild = pid;
        sigprocmask(SIG_UNBLOCK, &passed_, nullptr);
    }

    // Waits for the watched child to end and reaps it; the signal passed on to it meanwhile, or
    // 0.
    int waitFor(pid_t pid) {
        // Waited for without reaping, so that a signal passed on up to the moment the handler
        // is blocked again still reaches this child and no other process that took its number.
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
               errno == EINTR) {
        }
        sigprocmask(SIG_BLOCK, &passed_, nullptr);
        watchedChild = 0;
        reap(pid);
        return passedOn;
    }

private:
    static constexpr int handled[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
    Interrupts interrupts_;
    struct sigaction previous_[std::size(handled)]{};
    sigset_t previousMask_;
    sigset_t passed_;
    sigset_t childDefaults_;
    bool entered_ = false;
};

// Starts the child with these file actions (none: it shares this process's streams) and its
// signals as ChildSignals gives them, hands `whileRunning` whether it started, and waits for it.
// A signal passed on to the child meanwhile ends this process once the child has ended.
template <typename WhileRunning>
bool runWatched(const std::vector<std::string>& arguments, const FileActions* actions,
                ChildSignals::Interrupts interrupts, WhileRunning whileRunning) {
    int passed = 0;
    {
        ChildSignals signals(interrupts);
        SpawnAttributes attributes;
        attributes.resetSignals(signals.childDefaults(), signals.childMask());
        if (!attributes.ok()) return false;
        auto argv = argumentVector(arguments);
        signals.enter();
        pid_t pid = 0;
        const bool started = posix_spawn(&pid, argv[0], actions ? actions->get() : nullptr,
                                         attributes.get(), argv.data(), environ) == 0;
        if (started) signals.watch(pid);
        whileRunning(started);
        if (!started) return false;
        passed = signals.waitFor(pid);
    }
    // With the signal's own disposition and this process's mask back in place.
    if (passed != 0) std::raise(passed);
    return true;
}

}  // namespace

bool SystemProcessRunner::runCapturingOutput(const std::vector<std::string>& arguments,
                                             OutputSink& sink, const SlowOutput& slow) {
    if (arguments.empty()) return false;
    auto pipe = makePipe();
    if (!pipe) return false;
    FileActions actions;
    actions.duplicate(pipe->write.get(), STDOUT_FILENO);
    actions.open(STDERR_FILENO, "/dev/null", O_WRONLY);
    if (!actions.ok()) return false;
    const auto started = SteadyClock::now();
    return runWatched(arguments, &actions, ChildSignals::Interrupts::kept, [&](bool running) {
        // Only the child may hold the write end now, so that its end is the end of the output.
        pipe->write.reset();
        if (running) readToEnd(pipe->read, sink, slow, started);
        pipe->read.reset();
    });
}

bool SystemProcessRunner::runAttached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    return runWatched(arguments, nullptr, ChildSignals::Interrupts::ignored, [](bool) {});
}

}  // namespace platform
