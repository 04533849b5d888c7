#include "cli/completion/fish_shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "support/golden.h"
#include "support/tools_on_path.h"

namespace fish_testing {

namespace {

constexpr auto timeLimit = std::chrono::seconds(20);

}  // namespace

// Within fish's single quotes only the backslash and the single quote need escaping, so `it's`
// becomes `'it\'s'`. Escaping the backslash as well keeps one at the end of `text` from swallowing
// the closing quote.
std::string fishQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "'";
}

Fish::Fish()
    : fish_(testing_support::findOnPath("fish").value_or("")),
      path_("/usr/local/bin:/usr/bin:/bin") {
    std::filesystem::create_directories(bin());
    std::filesystem::create_directories(work());
    prependToPath(bin());
}

std::vector<std::string> Fish::environment() const {
    const std::string home = home_.path();
    return {
        "HOME=" + home,
        "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_DATA_HOME=" + home + "/data",
        "XDG_CACHE_HOME=" + home + "/cache",
        "XDG_RUNTIME_DIR=" + home + "/runtime",
        "PATH=" + path_,
        "TERM=dumb",
        "LANG=C.UTF-8",
    };
}

testing_support::ProgramResult Fish::run(const std::vector<std::string>& arguments) const {
    testing_support::ProgramRun program;
    program.program = fish_;
    program.arguments = arguments;
    std::map<std::string, std::string> variables;
    for (const std::string& entry : environment()) {
        const auto equals = entry.find('=');
        variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    program.environment = std::move(variables);
    program.workingDirectory = work();
    return testing_support::runProgram(program);
}

std::string Fish::complete(const std::string& script, const std::string& line) const {
    const std::string path = home() + "/completion.fish";
    testing_support::writeFile(path, script);
    // The line is quoted so that `complete -C` receives it as one argument, with its blanks
    // intact; a trailing blank decides whether a new word is being completed.
    const auto result = run(
        {"--no-config", "-c", "source " + fishQuoted(path) + "; complete -C " + fishQuoted(line)});
    EXPECT_EQ(result.status, 0) << "completing '" << line << "': " << result.err;
    EXPECT_EQ(result.err, "") << "completing '" << line << "'";
    return result.out;
}

InteractiveFish::InteractiveFish(const Fish& fish, const std::string& script) : fish_(fish) {
    const std::string scriptPath = fish.home() + "/interactive.fish";
    testing_support::writeFile(scriptPath, script);

    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return;
    }
    // Copied into a string because `ptsname` returns a pointer to storage that a later call may
    // overwrite.
    const std::string terminal = ptsname(master_);

    // Everything the child needs is prepared before the fork.
    std::vector<std::string> arguments = {fish.executable(), "--no-config", "--interactive"};
    std::vector<std::string> variables = fish.environment();
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string directory = fish.work();

    child_ = fork();
    if (child_ < 0) {
        ADD_FAILURE() << "fork failed";
        return;
    }
    if (child_ == 0) {
        // A process can only acquire a controlling terminal as leader of a session that has none
        // yet, so `setsid` must come before the `ioctl`. Without a controlling terminal, closing
        // the master would not hang up the shell.
        setsid();
        const int slave = open(terminal.c_str(), O_RDWR);
        if (slave < 0) _exit(127);
#ifdef TIOCSCTTY
        ioctl(slave, TIOCSCTTY, 0);
#endif
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2) close(slave);
        close(master_);
        if (chdir(directory.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    // Ctrl-G writes what fish would offer for the line being edited, then clears the line.
    const std::string ready = fish.home() + "/ready";
    const std::string offered = fish.home() + "/offered";
    // The candidates go to a `.part` file that is then renamed, because `waitForFile` tests only
    // for existence and could otherwise read a half-written answer. File names are quoted once for
    // the bound command and again as part of it. `ready` is touched last, so its presence means
    // that the binding is in place.
    type("source " + fishQuoted(scriptPath) + "; bind \\cg " +
         fishQuoted("complete -C > " + fishQuoted(offered + ".part") + "; command mv " +
                    fishQuoted(offered + ".part") + " " + fishQuoted(offered) +
                    "; commandline ''") +
         "; touch " + fishQuoted(ready) + "\n");
    started_ = waitForFile(ready);
}

InteractiveFish::~InteractiveFish() {
    if (master_ >= 0) close(master_);  // the hang-up ends the shell
    if (child_ <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(child_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void InteractiveFish::type(const std::string& keys) {
    std::size_t written = 0;
    while (written < keys.size()) {
        const ssize_t n = write(master_, keys.data() + written, keys.size() - written);
        if (n <= 0) {
            ADD_FAILURE() << "cannot type into fish";
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

// Waits for fish to create `path`, reading what fish writes to the terminal meanwhile so that
// it never blocks on a full terminal.
bool InteractiveFish::waitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    std::string screen;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "fish did not answer in time; the terminal shows:\n" << screen;
            return false;
        }
        pollfd terminal{master_, POLLIN, 0};
        if (poll(&terminal, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) {
                screen.append(buffer, static_cast<std::size_t>(n));
            } else if (!std::filesystem::exists(path)) {
                ADD_FAILURE() << "fish ended early; the terminal showed:\n" << screen;
                return false;
            }
        }
    }
    return true;
}

std::string InteractiveFish::complete(const std::string& line) {
    if (!started_) return {};
    const std::string offered = fish_.home() + "/offered";
    // An answer left from the previous call would end the wait at once and be returned for the
    // wrong line.
    std::filesystem::remove(offered);
    type(line + "\x07");
    if (!waitForFile(offered)) return {};
    return testing_support::readFile(offered);
}

}  // namespace fish_testing
