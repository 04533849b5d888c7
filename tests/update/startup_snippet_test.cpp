// The start-up file lines that the README gives for zsh, bash and fish, run in real shells: they
// must start tovaline in an interactive shell on a terminal and nowhere else, since a script, a
// remote command or an editor reading the shell's environment cannot answer its question.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/run_program.h"
#include "update/tools_on_path.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TemporaryDirectory;
using testing_support::writeFile;

// The fenced block for `language` in the README section that holds the start-up lines.
std::string readmeSnippet(const std::string& language) {
    const std::string readme = readFile(std::string(TOVALINE_SOURCE_DIR) + "/README.md");
    const std::string heading = "\n## Start it from your shell\n";
    const auto start = readme.find(heading);
    if (start == std::string::npos) return "";
    const auto end = readme.find("\n## ", start + heading.size());
    const std::string section = readme.substr(start, end - start);
    const std::string fence = "\n```" + language + "\n";
    const auto open = section.find(fence);
    if (open == std::string::npos) return "";
    const auto body = open + fence.size();
    const auto close = section.find("\n```", body - 1);
    return section.substr(body, close + 1 - body);
}

// Single-quotes a word for sh.
std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

struct Shell {
    std::string name;
    std::string language;     // of the README's fenced block
    std::string startupFile;  // below HOME
    std::string putOnPath;    // a start-up line that puts a directory (%s) first on PATH
    std::vector<std::string> interactive;     // arguments that start an interactive shell
    std::vector<std::string> nonInteractive;  // a non-interactive shell that reads the file all
                                              // the same (bash for a remote command, fish always)
};

const std::vector<Shell> shells = {
    {"zsh", "zsh", ".zshrc", "PATH=%s:$PATH", {"-i", "-c", "true"}, {"-c", "source ~/.zshrc"}},
    {"bash", "bash", ".bashrc", "PATH=%s:$PATH", {"-i", "-c", "true"}, {"-c", "source ~/.bashrc"}},
    // macOS terminals start login shells, which read ~/.bash_profile instead. The line that puts
    // the binary on PATH stands for Homebrew's shellenv line, as /etc/profile resets PATH.
    {"bash",
     "bash",
     ".bash_profile",
     "PATH=%s:$PATH",
     {"-l", "-i", "-c", "true"},
     {"-l", "-c", "true"}},
    {"fish",
     "fish",
     ".config/fish/config.fish",
     "set -gx PATH %s $PATH",
     {"-i", "-c", "true"},
     {"-c", "true"}},
};

class StartupSnippetTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home_.path() + "/bin");
        // Stands in for tovaline: notes each start and its arguments.
        writeFile(home_.path() + "/bin/tovaline",
                  "#!/bin/sh\necho \"started with $# arguments\" >>\"$HOME/starts\"\n", 0755);
    }

    void writeStartupFile(const Shell& shell, bool withTovaline) {
        std::string pathLine = shell.putOnPath;
        pathLine.replace(pathLine.find("%s"), 2, home_.path() + "/bin");
        writeFile(home_.path() + "/" + shell.startupFile,
                  (withTovaline ? pathLine + "\n" : "") + readmeSnippet(shell.language));
    }

    struct Outcome {
        std::string starts;  // what the stand-in noted
        std::string output;  // of the shell (through the terminal, when there was one)
    };

    // Runs the shell with a clean environment; on a terminal through util-linux script(1), which
    // gives it a pseudo-terminal as standard input, output and error.
    Outcome run(const std::string& shellPath, const std::vector<std::string>& arguments,
                bool onTerminal, const std::string& script) {
        fs::remove(home_.path() + "/starts");
        std::map<std::string, std::string> environment = {
            {"HOME", home_.path()},
            {"PATH", fs::path(shellPath).parent_path().string() + ":/usr/bin:/bin"},
            {"TERM", "dumb"},
            {"SHELL", "/bin/sh"},  // script(1) runs its command with $SHELL -c
            {"ZDOTDIR", home_.path()},
            {"XDG_CONFIG_HOME", home_.path() + "/.config"},
            {"XDG_DATA_HOME", home_.path() + "/.local/share"},
        };
        testing_support::ProgramRun request{shellPath,    arguments, environment,
                                            std::nullopt, "",        ""};
        if (onTerminal) {
            std::string command = quoted(shellPath);
            for (const auto& a : arguments) command += " " + quoted(a);
            request.program = script;
            request.arguments = {"-q", "-e", "-c", command, "/dev/null"};
        }
        const auto result = runProgram(request);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        const std::string startsFile = home_.path() + "/starts";
        return {fs::exists(startsFile) ? readFile(startsFile) : "", result.out + result.err};
    }

    TemporaryDirectory home_;
};

TEST_F(StartupSnippetTest, StartsTovalineOnlyInAnInteractiveShellOnATerminal) {
    TOVALINE_REQUIRE_TOOL(script, "script", "util-linux");
    for (const auto& shell : shells) {
        SCOPED_TRACE(shell.name + " with ~/" + shell.startupFile);
        ASSERT_NE(readmeSnippet(shell.language), "")
            << "the README has no " << shell.language << " block under 'Start it from your shell'";
        TOVALINE_REQUIRE_TOOL(shellPath, shell.name, shell.name);
        writeStartupFile(shell, true);
        struct Case {
            std::string what;
            const std::vector<std::string>& arguments;
            bool onTerminal;
            std::string starts;
        };
        const std::vector<Case> cases = {
            {"interactive, on a terminal", shell.interactive, true, "started with 0 arguments\n"},
            {"interactive, without a terminal", shell.interactive, false, ""},
            {"not interactive, on a terminal", shell.nonInteractive, true, ""},
            {"not interactive, without a terminal", shell.nonInteractive, false, ""},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(run(shellPath, c.arguments, c.onTerminal, script).starts, c.starts) << c.what;
        }
    }
}

// A shell on a machine where tovaline is not installed (or not yet on PATH) starts as usual,
// without an error message from the start-up file.
TEST_F(StartupSnippetTest, SaysNothingWhenTovalineIsNotInstalled) {
    TOVALINE_REQUIRE_TOOL(script, "script", "util-linux");
    for (const auto& shell : shells) {
        SCOPED_TRACE(shell.name + " with ~/" + shell.startupFile);
        TOVALINE_REQUIRE_TOOL(shellPath, shell.name, shell.name);
        writeStartupFile(shell, false);
        const auto outcome = run(shellPath, shell.interactive, true, script);
        EXPECT_EQ(outcome.starts, "");
        EXPECT_EQ(outcome.output.find("tovaline"), std::string::npos) << outcome.output;
    }
}

}  // namespace
