#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <iterator>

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

// How a child starts: its streams and its signals. posix_spawn's set-up calls give their error
// number; after the first failure the rest are skipped and the status keeps it, so that no child
// starts set up otherwise than asked.
class SpawnSetup {
public:
    SpawnSetup() {
        actionsMade_ = step("posix_spawn_file_actions_init",
                            [&] { return posix_spawn_file_actions_init(&actions_); });
        attributesMade_ =
            step("posix_spawnattr_init", [&] { return posix_spawnattr_init(&attributes_); });
    }
    ~SpawnSetup() {
        if (actionsMade_) posix_spawn_file_actions_destroy(&actions_);
        if (attributesMade_) posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    void duplicate(int from, int to) {
        step("posix_spawn_file_actions_adddup2",
             [&] { return posix_spawn_file_actions_adddup2(&actions_, from, to); });
    }
    void open(int fd, const char* path, int flags) {
        step("posix_spawn_file_actions_addopen",
             [&] { return posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0); });
    }
    // The child starts with these signals at their default action and with this mask.
    void signals(const sigset_t& toDefault, const sigset_t& mask) {
        step("posix_spawnattr_setsigdefault",
             [&] { return posix_spawnattr_setsigdefault(&attributes_, &toDefault); });
        step("posix_spawnattr_setsigmask",
             [&] { return posix_spawnattr_setsigmask(&attributes_, &mask); });
        const auto flags = static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        step("posix_spawnattr_setflags",
             [&] { return posix_spawnattr_setflags(&attributes_, flags); });
    }
    const Status& status() const { return status_; }

    Result<pid_t> spawn(const std::vector<std::string>& arguments) const {
        auto argv = argumentVector(arguments);
        pid_t pid = 0;
        const int failed =
            posix_spawn(&pid, argv[0], &actions_, &attributes_, argv.data(), environ);
        if (failed != 0) return SystemError{"posix_spawn", arguments.front(), failed};
        return pid;
    }

private:
    template <typename Call>
    bool step(const char* operation, Call call) {
        if (!status_) return false;
        const int failed = call();
        if (failed != 0) status_ = SystemError{operation, {}, failed};
        return failed == 0;
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool actionsMade_ = false;
    bool attributesMade_ = false;
    Status status_;
};

// What the handlers note, for the loop that waits for the child to act on. Per signal of
// `watchedSignals`: that it came; that some copy of it is known to have reached the child too
// (it came from the terminal, the child, this process or its parent); and the last sender not
// known so (-1: one that the system does not name). Then the child, this process's parent, the
// write end of the pipe that wakes the loop (-1: none) and whether a child may have ended.
// Written by the handlers, hence of the one type that a handler may write.
constexpr int watchedSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
constexpr std::size_t watchedCount = std::size(watchedSignals);
volatile std::sig_atomic_t arrived[watchedCount];
volatile std::sig_atomic_t reachedChild[watchedCount];
volatile std::sig_atomic_t lastSender[watchedCount];
volatile std::sig_atomic_t watchedChild = 0;
volatile std::sig_atomic_t parentProcess = 0;
volatile std::sig_atomic_t wakeWriteEnd = -1;
volatile std::sig_atomic_t childChanged = 0;
static_assert(sizeof(pid_t) <= sizeof(std::sig_atomic_t));

// A byte into the wake pipe, which is non-blocking: a full one is awake already.
void wake() {
    if (wakeWriteEnd < 0) return;
    const char byte = 0;
    (void)!write(static_cast<int>(wakeWriteEnd), &byte, 1);
}

void noteSignal(int signal, siginfo_t* info, void*) {
    const int saved = errno;
    for (std::size_t i = 0; i < watchedCount; ++i) {
        if (watchedSignals[i] != signal) continue;
        // No sending process: the terminal, which signals the child's process group as well.
        const bool byProcess = info != nullptr && (info->si_code == SI_USER || info->si_pid > 0);
        const pid_t sender = byProcess ? info->si_pid : 0;
        if (!byProcess || sender == getpid() || sender == watchedChild || sender == parentProcess) {
            reachedChild[i] = 1;
        } else {
            lastSender[i] = sender > 0 ? sender : -1;
        }
        arrived[i] = 1;
    }
    wake();
    errno = saved;
}

void noteChildChanged(int) {
    const int saved = errno;
    childChanged = 1;
    wake();
    errno = saved;
}

// Whether `pid` has ended, without reaping it: until it is reaped, its number is no other's.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

void reapChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Milliseconds from now to `deadline`, rounded up; 0 once it has passed.
int millisecondsUntil(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

void setAction(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

enum class Attachment { Captured, Attached };

// The signals of this process while a child runs, and what comes of them. Without a child, a
// SIGINT, SIGQUIT, SIGTERM or SIGHUP would end this process at once; with one, that would leave
// the child running on its own (on a terminal that the shell has taken back, for the upgrade)
// and the waiting line standing. So those of them at their default action are caught, and this
// process ends by the first one once the child has ended.
//
// Whether the child is told depends on who sent the signal. The terminal sends Ctrl-C, Ctrl-\ and
// a hangup to its whole foreground process group, the child included, and a shell passes a
// hangup on to its jobs' groups: a second copy from this process would reach the child twice, and
// a second SIGINT can cut short Homebrew's clean-up. So, as sudo does, only what the child could
// not have received itself is passed on: a signal sent by a process that is neither the child nor
// this process nor its parent, and in neither the child's process group nor the parent's. A copy
// that names no sending process, as the terminal's do (whatever code each system gives them), is
// taken to have reached the child as well.
//
// A signal that this process ignores (under nohup, say) or blocks stays so, and the child starts
// with what this process had. Attached to the terminal, the child owns SIGINT and SIGQUIT, which
// this process ignores meanwhile, as system(3) does. Captured, the waiting line is this process's
// to tidy, so Ctrl-Z (SIGTSTP) is caught too: the line is taken off, this process stops as it
// would have, and once continued it goes on, the line shown again where the cursor is now.
class ChildSignals {
public:
    ChildSignals(Attachment attachment, const WaitNotices& notices)
        : attachment_(attachment), notices_(notices) {
        for (std::size_t i = 0; i < watchedCount; ++i) {
            sigaction(watchedSignals[i], nullptr, &previous_[i]);
        }
        sigaction(SIGCHLD, nullptr, &previousChild_);
        sigprocmask(SIG_SETMASK, nullptr, &previousMask_);
        sigemptyset(&caught_);
        sigemptyset(&childDefaults_);
        for (std::size_t i = 0; i < watchedCount; ++i) {
            const int signal = watchedSignals[i];
            const bool withInfo = (previous_[i].sa_flags & SA_SIGINFO) != 0;
            if (withInfo || previous_[i].sa_handler != SIG_IGN) sigaddset(&childDefaults_, signal);
            const bool atDefault = !withInfo && previous_[i].sa_handler == SIG_DFL &&
                                   sigismember(&previousMask_, signal) == 0;
            const bool ours =
                attachment == Attachment::Captured || signal == SIGTERM || signal == SIGHUP;
            if (atDefault && ours) sigaddset(&caught_, signal);
        }
        if ((previousChild_.sa_flags & SA_SIGINFO) != 0 || previousChild_.sa_handler != SIG_IGN) {
            sigaddset(&childDefaults_, SIGCHLD);
        }
    }
    ~ChildSignals() {
        if (!entered_) return;
        sigset_t all = caught_;
        sigaddset(&all, SIGCHLD);
        sigprocmask(SIG_BLOCK, &all, nullptr);
        wakeWriteEnd = -1;
        watchedChild = 0;
        for (std::size_t i = 0; i < watchedCount; ++i) {
            sigaction(watchedSignals[i], &previous_[i], nullptr);
        }
        sigaction(SIGCHLD, &previousChild_, nullptr);
        sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    }
    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

    const sigset_t& childDefaults() const { return childDefaults_; }
    const sigset_t& childMask() const { return previousMask_; }

    // Before the child is started. The caught signals stay blocked until the child is known, so
    // that none comes with no child to pass it to.
    void enter(const FileDescriptor* wakeUp) {
        entered_ = true;
        for (std::size_t i = 0; i < watchedCount; ++i) {
            arrived[i] = 0;
            reachedChild[i] = 0;
            lastSender[i] = 0;
        }
        childChanged = 0;
        const pid_t parent = getppid();
        parentProcess = parent;
        parentGroup_ = getpgid(parent);
        sigset_t blocked = caught_;
        sigaddset(&blocked, SIGCHLD);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        if (attachment_ == Attachment::Attached) {
            setAction(SIGINT, SIG_IGN);
            setAction(SIGQUIT, SIG_IGN);
        }
        wakeWriteEnd = wakeUp != nullptr ? wakeUp->get() : -1;
        setAction(SIGCHLD, noteChildChanged, SA_NOCLDSTOP);
        struct sigaction note {};
        note.sa_sigaction = noteSignal;
        note.sa_flags = SA_SIGINFO;
        note.sa_mask = caught_;
        for (int signal : watchedSignals) {
            if (sigismember(&caught_, signal) == 1) sigaction(signal, &note, nullptr);
        }
    }

    // Once the child is started: from now on the signals are taken.
    void watch(pid_t pid) {
        child_ = pid;
        watchedChild = pid;
        sigset_t unblocked = caught_;
        sigaddset(&unblocked, SIGCHLD);
        sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    }

    // Acts on the signals that came since the last look: passes on what the child could not
    // have received, notes the first that is to end this process (telling `interrupted`), and
    // stops this process for a Ctrl-Z.
    void actOnArrivals() {
        if (!anyArrived()) return;
        bool came[watchedCount];
        bool reached[watchedCount];
        pid_t sender[watchedCount];
        sigset_t before;
        sigprocmask(SIG_BLOCK, &caught_, &before);
        for (std::size_t i = 0; i < watchedCount; ++i) {
            came[i] = arrived[i] != 0;
            reached[i] = reachedChild[i] != 0;
            sender[i] = static_cast<pid_t>(lastSender[i]);
            arrived[i] = 0;
            reachedChild[i] = 0;
            lastSender[i] = 0;
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        for (std::size_t i = 0; i < watchedCount; ++i) {
            if (!came[i]) continue;
            const int signal = watchedSignals[i];
            if (signal == SIGTSTP) {
                if (!reaped_) suspend();
                continue;
            }
            if (!reaped_ && !reached[i] && sender[i] != 0 && !withinChildsReach(sender[i])) {
                kill(child_, signal);
            }
            if (ending_ == 0) {
                ending_ = signal;
                if (notices_.interrupted) notices_.interrupted();
            }
        }
    }

    // Reaps the child, which has ended, and gives the signal that is to end this process, or 0.
    int reap() {
        sigset_t blocked = caught_;
        sigaddset(&blocked, SIGCHLD);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        watchedChild = 0;
        reapChild(child_);
        reaped_ = true;
        actOnArrivals();
        return ending_;
    }

    int ending() const { return ending_; }

private:
    static bool anyArrived() {
        return std::any_of(std::begin(arrived), std::end(arrived),
                           [](std::sig_atomic_t came) { return came != 0; });
    }

    bool withinChildsReach(pid_t sender) const {
        if (sender <= 0) return false;
        const pid_t group = getpgid(sender);
        // A sender that is gone can no longer be placed: the signal is passed on.
        return group >= 0 && (group == getpgid(child_) || group == parentGroup_);
    }

    // Stops this process as SIGTSTP's default action would, and takes it again once continued.
    void suspend() {
        if (notices_.suspending) notices_.suspending();
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        sigset_t before;
        sigprocmask(SIG_BLOCK, &stop, &before);
        struct sigaction ours {};
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(SIGTSTP, &byDefault, &ours);
        raise(SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &stop, nullptr);
        sigprocmask(SIG_BLOCK, &stop, nullptr);
        sigaction(SIGTSTP, &ours, nullptr);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        if (notices_.resumed) notices_.resumed();
    }

    Attachment attachment_;
    const WaitNotices& notices_;
    struct sigaction previous_[watchedCount] {};
    struct sigaction previousChild_ {};
    sigset_t previousMask_;
    sigset_t caught_;
    sigset_t childDefaults_;
    pid_t parentGroup_ = -1;
    pid_t child_ = 0;
    bool entered_ = false;
    bool reaped_ = false;
    int ending_ = 0;
};

// The pipe that wakes the waiting loop when a signal comes, both ends non-blocking; none when it
// could not be made, and the loop then looks around ten times a second.
Result<Pipe> makeWakePipe() {
    auto made = makePipe();
    if (!made) return made;
    for (const FileDescriptor* end : {&made->read, &made->write}) {
        if (auto set = makeNonBlocking(*end); !set) return std::move(set).error();
    }
    return made;
}

constexpr int lookAroundMilliseconds = 100;

// Waits for `child` to end, acting on the signals meanwhile. With an `output`, which must be
// non-blocking, it is read into `sink` until it ends or the sink needs no more of it: Unusable at
// once (the child is then sent a SIGTERM, as its output has no reader any more), Whole once the
// child has ended, as a helper it left (a shell's background job) may hold the pipe for long.
// Once a signal is to end this process, the child's end is the output's end too.
void waitForChild(pid_t child, ChildSignals& signals, const FileDescriptor& wakeUp,
                  FileDescriptor output, OutputSink* sink, const WaitNotices& notices) {
    bool noticeDue = static_cast<bool>(notices.stillWaiting);
    const auto deadline = SteadyClock::now() + notices.delay;
    auto progress = OutputSink::Progress::Partial;
    bool ended = false;
    char buffer[65536];
    for (;;) {
        signals.actOnArrivals();
        if (signals.ending() != 0) noticeDue = false;
        if (!ended && (childChanged != 0 || !wakeUp)) {
            childChanged = 0;
            ended = hasEnded(child);
        }
        if (output) {
            const ssize_t got = read(output.get(), buffer, sizeof buffer);
            if (got > 0) {
                progress = sink->consume(std::string_view(buffer, static_cast<std::size_t>(got)));
                if (progress == OutputSink::Progress::Unusable) {
                    output.reset();
                    if (!ended) kill(child, SIGTERM);
                }
                continue;
            }
            const bool empty = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            if (got < 0 && errno == EINTR) continue;
            if (!empty ||
                (ended && (progress == OutputSink::Progress::Whole || signals.ending() != 0))) {
                output.reset();
            }
        }
        if (ended && !output) return;

        pollfd ready[2] = {{wakeUp.get(), POLLIN, 0}, {output.get(), POLLIN, 0}};
        int timeout = wakeUp ? -1 : lookAroundMilliseconds;
        if (noticeDue) {
            const int left = millisecondsUntil(deadline);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        // A descriptor of -1 is left out of a poll.
        if (poll(ready, 2, timeout) < 0 && errno != EINTR) {
            // A poll that fails cannot time the wait: the loop looks around now and then, and no
            // notice is given.
            noticeDue = false;
            const timespec pause{0, lookAroundMilliseconds * 1000000L};
            nanosleep(&pause, nullptr);
        }
        if (noticeDue && SteadyClock::now() >= deadline) {
            noticeDue = false;
            notices.stillWaiting();
        }
        if (wakeUp && (ready[0].revents & POLLIN) != 0) {
            char drained[64];
            while (read(wakeUp.get(), drained, sizeof drained) > 0) {
            }
        }
    }
}

// Starts the child as `setup` says, with its signals as ChildSignals gives them, and waits for it,
// reading the pipe of its `output` into `sink` meanwhile when there is one. A signal that is to
// end this process does so once the child has ended and the signals are as they were.
Status runWatched(const std::vector<std::string>& arguments, SpawnSetup& setup,
                  Attachment attachment, const WaitNotices& notices, Pipe* output = nullptr,
                  OutputSink* sink = nullptr) {
    if (!setup.status()) return setup.status();
    auto wakePipe = makeWakePipe();
    const FileDescriptor none;
    const FileDescriptor& wakeUp = wakePipe ? wakePipe->read : none;
    int ending = 0;
    {
        ChildSignals signals(attachment, notices);
        setup.signals(signals.childDefaults(), signals.childMask());
        if (!setup.status()) return setup.status();
        signals.enter(wakePipe ? &wakePipe->write : nullptr);
        const auto started = setup.spawn(arguments);
        if (!started) return started.error();
        signals.watch(*started);
        FileDescriptor reading;
        if (output != nullptr) {
            // Only the child may hold the write end now, so that its end is the output's.
            output->write.reset();
            reading = std::move(output->read);
        }
        waitForChild(*started, signals, wakeUp, std::move(reading), sink, notices);
        ending = signals.reap();
    }
    if (ending != 0) std::raise(ending);
    return {};
}

// Nothing to start: posix_spawn's own answer to an empty path.
SystemError noProgram() { return {"posix_spawn", "", ENOENT}; }

}  // namespace

Status SystemProcessRunner::runCapturingOutput(const std::vector<std::string>& arguments,
                                               OutputSink& sink, const WaitNotices& notices) {
    if (arguments.empty()) return noProgram();
    auto pipe = makePipe();
    if (!pipe) return pipe.error();
    if (auto set = makeNonBlocking(pipe->read); !set) return std::move(set).error();
    SpawnSetup setup;
    setup.open(STDIN_FILENO, "/dev/null", O_RDONLY);
    setup.duplicate(pipe->write.get(), STDOUT_FILENO);
    setup.open(STDERR_FILENO, "/dev/null", O_WRONLY);
    return runWatched(arguments, setup, Attachment::Captured, notices, &*pipe, &sink);
}

Status SystemProcessRunner::runAttached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return noProgram();
    SpawnSetup setup;
    return runWatched(arguments, setup, Attachment::Attached, {});
}

}  // namespace platform
