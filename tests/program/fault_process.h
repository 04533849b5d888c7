#pragma once

// Child processes for the fault tests, started without waiting for them, with each standard
// stream redirected to a file, a descriptor, or closed outright.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/pseudo_terminal.h"

namespace fault_process {

// Where one standard stream of the child comes from or goes to.
struct Stream {
    enum class Kind { Inherit, File, Descriptor, Closed };
    Kind kind = Kind::Inherit;
    std::string path;  // File: opened for reading (standard input) or created and truncated
    int fd = -1;       // Descriptor: duplicated into place

    static Stream file(std::string path) { return {Kind::File, std::move(path), -1}; }
    static Stream descriptor(int fd) { return {Kind::Descriptor, {}, fd}; }
    static Stream closed() { return {Kind::Closed, {}, -1}; }
};

struct Launch {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::map<std::string, std::string> environment;
    Stream in = Stream::closed();
    Stream out = Stream::closed();
    Stream err = Stream::closed();
    bool defaultSigpipe = true;    // the child starts with SIGPIPE at its default action
    std::vector<int> ignored;      // signals the child starts ignoring, as under nohup
    bool ownProcessGroup = false;  // the child leads a process group of its own, as a shell's job
};

struct Ended {
    int status = -1;  // the exit status; -1 when a signal ended it
    int signal = 0;
};

// Starts the program; throws when it cannot be started.
pid_t start(const Launch& launch);

// Waits for the child to end.
Ended wait(pid_t pid);

// How the child ended, when it has; nothing while it runs.
std::optional<Ended> ifEnded(pid_t pid);

// Waits at most `seconds`; a child still running then is killed, and nothing is returned.
std::optional<Ended> waitAtMost(pid_t pid, double seconds);

// Every standard stream of the child on the terminal side of `terminal`.
void onTerminal(Launch& launch, const testing_support::PseudoTerminal& terminal);

// Answers the child on `terminal` as a user would: once it has shown `question` and what was
// typed before is gone (each checked), types `answer`, reads until the child has ended, and closes
// this process's terminal side. How the child ended; nothing when it still ran, and was killed.
std::optional<Ended> answerOnTerminal(testing_support::PseudoTerminal& terminal, pid_t pid,
                                      const std::string& question, const std::string& answer);

}  // namespace fault_process
