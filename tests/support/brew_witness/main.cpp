// A stand-in for brew that tells what it was given, one line each in the file FAKE_BREW_LOG: its
// arguments, what its standard input is, the signals it started ignoring, the process that
// started it, and each of the signals that reaches it afterwards, which leave it running. Then,
// when FAKE_BREW_GO is set, it waits (a minute at most) for the file of that name followed by "."
// and its first argument (go.outdated, go.upgrade), and for `outdated` prints the file
// FAKE_BREW_REPORT.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct Named {
    int signal;
    const char* name;
};
constexpr Named reported[] = {
    {SIGHUP, "HUP"}, {SIGINT, "INT"}, {SIGQUIT, "QUIT"}, {SIGTERM, "TERM"}, {SIGTSTP, "TSTP"}};

int logFile = -1;

void note(const std::string& line) {
    const std::string text = line + "\n";
    (void)!write(logFile, text.data(), text.size());
}

void noteArrival(int signal) {
    const int saved = errno;
    for (const Named& n : reported) {
        if (n.signal != signal) continue;
        char line[16] = "got ";
        std::strncat(line, n.name, sizeof line - std::strlen(line) - 2);
        std::strncat(line, "\n", 2);
        (void)!write(logFile, line, std::strlen(line));
    }
    errno = saved;
}

std::string standardInput() {
    if (isatty(STDIN_FILENO) == 1) return "terminal";
    struct stat in {
    }, null{};
    if (fstat(STDIN_FILENO, &in) != 0) return "closed";
    if (stat("/dev/null", &null) == 0 && in.st_dev == null.st_dev && in.st_ino == null.st_ino) {
        return "null device";
    }
    return "other";
}

}  // namespace

int main(int argc, char** argv) {
    const char* log = std::getenv("FAKE_BREW_LOG");
    if (log == nullptr) return 2;
    logFile = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (logFile < 0) return 2;

    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    note(arguments);
    note("stdin " + standardInput());
    std::string ignored = "ignored:";
    for (const Named& n : reported) {
        struct sigaction now {};
        sigaction(n.signal, nullptr, &now);
        if ((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN) {
            ignored += std::string(" ") + n.name;
            continue;
        }
        if (n.signal == SIGTSTP) continue;  // stopped by it as a program is
        struct sigaction catching {};
        catching.sa_handler = noteArrival;
        sigemptyset(&catching.sa_mask);
        sigaction(n.signal, &catching, nullptr);
    }
    note(ignored);
    note("parent " + std::to_string(getppid()));

    if (const char* go = std::getenv("FAKE_BREW_GO")) {
        const std::string gate = std::string(go) + "." + (argc > 1 ? argv[1] : "");
        for (int i = 0; i < 6000 && access(gate.c_str(), F_OK) != 0; ++i) usleep(10000);
    }
    if (argc > 1 && std::string(argv[1]) == "outdated") {
        if (const char* report = std::getenv("FAKE_BREW_REPORT")) {
            std::ifstream file(report, std::ios::binary);
            std::cout << file.rdbuf() << std::flush;
        }
    }
    note("done");
    return 0;
}
