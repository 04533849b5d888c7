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

// The file actions of a spawn. Each step is checked: once one has failed the set-up keeps that
// failure as its status and must not be used, so that no child starts with other streams than
// it should have.
class FileActions {
public:
    FileActions() {
        const int failed = posix_spawn_file_actions_init(&actions_);
        initialized_ = failed == 0;
        check(failed, "posix_spawn_file_actions_init");
    }
    ~FileActions() {
        if (initialized_) posix_spawn_file_actions_destroy(&actions_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void duplicate(int from, int to) {
        if (status_) {
            check(posix_spawn_file_actions_adddup2(&actions_, from, to),
                  "posix_spawn_file_actions_adddup2");
        }
    }
    void open(int fd, const char* path, int flags) {
        if (status_) {
            check(posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0),
                  "posix_spawn_file_actions_addopen");
        }
    }
    const Status& status() const { return status_; }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    // Each of these calls gives its error number rather than setting errno.
    void check(int failed, const char* operation) {
        if (failed != 0) status_ = SystemError{operation, {}, failed};
    }

    posix_spawn_file_actions_t actions_;
    bool initialized_ = false;
    Status status_;
};

// The attributes of a spawn, checked step by step as the file actions are.
class SpawnAttributes {
public:
    SpawnAttributes() {
        const int failed = posix_spawnattr_init(&attributes_);
        initialized_ = failed == 0;
        check(failed, "posix_spawnattr_init");
    }
    ~SpawnAttributes() {
        if (initialized_) posix_spawnattr_destroy(&attributes_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // The child starts with these signals at their default action and with this mask.
    void resetSignals(const sigset_t& toDefault, const sigset_t& mask) {
        if (status_) {
            check(posix_spawnattr_setsigdefault(&attributes_, &toDefault),
                  "posix_spawnattr_setsigdefault");
        }
        if (status_)
            check(posix_spawnattr_setsigmask(&attributes_, &mask), "posix_spawnattr_setsigmask");
        const auto flags = static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (status_)
            check(posix_spawnattr_setflags(&attributes_, flags), "posix_spawnattr_setflags");
    }
    const Status& status() const { return status_; }
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    void check(int failed, const char* operation) {
        if (failed != 0) status_ = SystemError{operation, {}, failed};
    }

    posix_spawnattr_t attributes_;
    bool initialized_ = false;
    Status status_;
};

// The child that this process waits for while it runs, the last signal passed on to it, and the
// write end of the pipe that wakes the reader of its output when a signal has come (-1: none).
// Written by the signal handlers, hence of the one type that a handler may write.
volatile std::sig_atomic_t watchedChild = 0;
volatile std::sig_atomic_t passedOn = 0;
volatile std::sig_atomic_t wakeReader = -1;
static_assert(sizeof(pid_t) <= sizeof(std::sig_atomic_t));

// A byte into the wake pipe, which is non-blocking: a full one is awake already.
void wake() {
    if (wakeReader < 0) return;
    const char byte = 0;
    (void)!write(static_cast<int>(wakeReader), &byte, 1);
}

void passOnToChild(int signal) {
    const int saved = errno;
    if (watchedChild > 0) kill(static_cast<pid_t>(watchedChild), signal);
    passedOn = signal;
    wake();
    errno = saved;
}

void childChanged(int) {
    const int saved = errno;
    wake();
    errno = saved;
}

// Whether `pid` has ended, without reaping it: ChildSignals::waitFor does that.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Milliseconds from now to `deadline`, rounded up; 0 once it has passed.
int millisecondsUntil(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Reads the pipe of `child` to its end into `sink`, each read after a poll of the pipe and of
// the wake pipe `wakeUp`, for at most the time left while a notice of slow output is due (once
// that is over without the end, the notice is given). Reading stops early once a signal has
// been passed on to the child and the child has ended: a helper that it left holding the pipe
// (a background job of a shell script, say) may keep it open for long, and the signal is to end
// this process now. Without such a signal the output is read to its end, however long the
// helper holds it. The wake pipe, written by the handlers of the passed-on signals and of
// SIGCHLD, ends a poll that began just before the signal came; without one (it could not be
// made), a signal that lands between the look at `passedOn` and the poll waits for the output.
void readToEnd(const FileDescriptor& pipe, const FileDescriptor& wakeUp, pid_t child,
               OutputSink& sink, const SlowOutput& slow, SteadyClock::time_point started) {
    bool noticeDue = static_cast<bool>(slow.stillWaiting);
    const auto deadline = started + slow.delay;
    char buffer[65536];
    for (;;) {
        if (passedOn != 0 && hasEnded(child)) return;
        pollfd ready[2] = {{pipe.get(), POLLIN, 0}, {wakeUp.get(), POLLIN, 0}};
        const int polled = poll(ready, 2, noticeDue ? millisecondsUntil(deadline) : -1);
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            noticeDue = false;
            slow.stillWaiting();
            continue;
        }
        // A failed poll cannot time the wait: the output is then read without a notice.
        if (polled < 0) noticeDue = false;
        if (polled > 0 && ready[1].revents != 0) {
            char drained[64];
            while (read(wakeUp.get(), drained, sizeof drained) > 0) {
            }
        }
        if (polled > 0 && ready[0].revents == 0) continue;
        const ssize_t got = read(pipe.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (got == 0) return;
        sink.consume(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
}

// The signals of this process while a child that it waits for runs. SIGTERM and SIGHUP, when at
// their default action, are caught: one sent to this process alone would otherwise end it and
// leave the child running, orphaned (on a terminal that the shell has taken back, for a child
// in the foreground), so it is passed on to the child instead, and this process ends by it once
// the child has ended. A signal that this process ignores (under nohup, say) stays ignored, for
// the child as well. SIGINT and SIGQUIT: for a child in the foreground on the terminal, as in
// system(3), they are ignored, since the terminal sends them to the child too; for a child whose
// output is read, SIGINT is passed on as SIGTERM is, so that this process sees the child's end
// and can tidy the terminal before it ends by it. SIGCHLD is blocked, or, where the reader of a
// child's output is to be woken at its end, caught. Everything is put back as it was when the
// object goes.
class ChildSignals {
public:
    enum class Interrupts { Passed, Ignored };

    // `wakeUp`: the write end of the reader's wake pipe, or none.
    ChildSignals(Interrupts interrupts, const FileDescriptor* wakeUp)
        : interrupts_(interrupts), wakeUp_(wakeUp) {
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
            const bool passedOnHere = handled[i] == SIGTERM || handled[i] == SIGHUP ||
                                      (handled[i] == SIGINT && interrupts_ == Interrupts::Passed);
            if (passedOnHere && atDefault) sigaddset(&passed_, handled[i]);
        }
    }
    ~ChildSignals() {
        if (!entered_) return;
        wakeReader = -1;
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
        if (interrupts_ == Interrupts::Ignored) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGINT, &ignore, nullptr);
            sigaction(SIGQUIT, &ignore, nullptr);
        }
        if (wakeUp_ != nullptr) {
            wakeReader = wakeUp_->get();
            struct sigaction changed {};
            changed.sa_handler = childChanged;
            changed.sa_flags = SA_NOCLDSTOP;
            sigemptyset(&changed.sa_mask);
            sigaction(SIGCHLD, &changed, nullptr);
        }
        struct sigaction passOn {};
        passOn.sa_handler = passOnToChild;
        passOn.sa_mask = passed_;
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            if (sigismember(&passed_, signal) == 1) sigaction(signal, &passOn, nullptr);
        }
    }

    // Once the child is started: from now on a signal is passed on to it, and its end wakes the
    // reader.
    void watch(pid_t pid) {
        watchedChild = pid;
        sigset_t unblocked = passed_;
        if (wakeUp_ != nullptr) sigaddset(&unblocked, SIGCHLD);
        sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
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
        sigset_t blocked = passed_;
        sigaddset(&blocked, SIGCHLD);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        watchedChild = 0;
        reap(pid);
        return passedOn;
    }

private:
    // SIGCHLD is saved and put back with the others, though it is caught only for a reader.
    static constexpr int handled[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD};
    Interrupts interrupts_;
    const FileDescriptor* wakeUp_;
    struct sigaction previous_[std::size(handled)]{};
    sigset_t previousMask_;
    sigset_t passed_;
    sigset_t childDefaults_;
    bool entered_ = false;
};

// Starts the child with these file actions (none: it shares this process's streams) and its
// signals as ChildSignals gives them, hands `whileRunning` its process number (0: it did not
// start), and waits for it. A signal passed on to the child meanwhile ends this process once
// the child has ended, `beforeEnding` called first.
template <typename WhileRunning>
Status runWatched(const std::vector<std::string>& arguments, const FileActions* actions,
                  ChildSignals::Interrupts interrupts, const FileDescriptor* wakeUp,
                  WhileRunning whileRunning, const std::function<void()>& beforeEnding = {}) {
    int passed = 0;
    {
        ChildSignals signals(interrupts, wakeUp);
        SpawnAttributes attributes;
        attributes.resetSignals(signals.childDefaults(), signals.childMask());
        if (!attributes.status()) return attributes.status();
        auto argv = argumentVector(arguments);
        signals.enter();
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, argv[0], actions ? actions->get() : nullptr,
                                       attributes.get(), argv.data(), environ);
        if (failed == 0) signals.watch(pid);
        whileRunning(failed == 0 ? pid : 0);
        if (failed != 0) return SystemError{"posix_spawn", arguments.front(), failed};
        passed = signals.waitFor(pid);
    }
    if (passed != 0 && beforeEnding) beforeEnding();
    // With the signal's own disposition and this process's mask back in place.
    if (passed != 0) std::raise(passed);
    return {};
}

// The pipe that wakes a reader when a signal comes, both ends non-blocking; none when it could
// not be made, and the reader then polls its output alone.
Result<Pipe> makeWakePipe() {
    auto made = makePipe();
    if (!made) return made;
    for (const FileDescriptor* end : {&made->read, &made->write}) {
        const int flags = fcntl(end->get(), F_GETFL);
        if (flags < 0 || fcntl(end->get(), F_SETFL, flags | O_NONBLOCK) != 0) {
            return SystemError{"fcntl", {}, errno};
        }
    }
    return made;
}

// Nothing to start: posix_spawn's own answer to an empty path.
SystemError noProgram() { return {"posix_spawn", "", ENOENT}; }

}  // namespace

Status SystemProcessRunner::runCapturingOutput(const std::vector<std::string>& arguments,
                                               OutputSink& sink, const SlowOutput& slow) {
    if (arguments.empty()) return noProgram();
    auto pipe = makePipe();
    if (!pipe) return pipe.error();
    FileActions actions;
    actions.duplicate(pipe->write.get(), STDOUT_FILENO);
    actions.open(STDERR_FILENO, "/dev/null", O_WRONLY);
    if (!actions.status()) return actions.status();
    auto wakePipe = makeWakePipe();
    const auto started = SteadyClock::now();
    return runWatched(
        arguments, &actions, ChildSignals::Interrupts::Passed,
        wakePipe ? &wakePipe->write : nullptr,
        [&](pid_t child) {
            // Only the child may hold the write end now, so that its end is the end of the
            // output.
            pipe->write.reset();
            const FileDescriptor none;
            if (child != 0) {
                readToEnd(pipe->read, wakePipe ? wakePipe->read : none, child, sink, slow, started);
            }
            pipe->read.reset();
        },
        slow.beforeEndingBySignal);
}

Status SystemProcessRunner::runAttached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return noProgram();
    return runWatched(arguments, nullptr, ChildSignals::Interrupts::Ignored, nullptr, [](pid_t) {});
}

}  // namespace platform
