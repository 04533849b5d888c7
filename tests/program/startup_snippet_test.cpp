// The start-up file lines that the README gives for zsh, bash and fish, run in real shells: they
// must start tovaline in an interactive shell on a terminal and nowhere else, since a script, a
// remote command or an editor reading the shell's environment cannot answer its question.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/run_program.h"
#include "support/tools_on_path.h"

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

// script(1) runs a command with a pseudo-terminal as its standard input, output and error, in one
// of two forms: util-linux's takes the command as one line for $SHELL -c (`script -q -e -c LINE
// /dev/null`), BSD's, as on macOS, takes its words after the file (`script -q /dev/null WORD...`).
enum class ScriptForm { UtilLinux, Bsd };

std::vector<std::string> scriptArguments(ScriptForm form, const std::vector<std::string>& command) {
    if (form == ScriptForm::Bsd) {
        std::vector<std::string> arguments = {"-q", "/dev/null"};
        arguments.insert(arguments.end(), command.begin(), command.end());
        return arguments;
    }
    std::string line;
    for (const auto& word : command) line += (line.empty() ? "" : " ") + quoted(word);
    return {"-q", "-e", "-c", line, "/dev/null"};
}

// The form that this script(1) takes, found by trying each on a command that succeeds.
std::optional<ScriptForm> scriptForm(const std::string& script) {
    for (const ScriptForm form : {ScriptForm::UtilLinux, ScriptForm::Bsd}) {
        const testing_support::ProgramRun probe{
            script,
            scriptArguments(form, {"/bin/sh", "-c", "exit 0"}),
            std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}},
            "",
            "",
            ""};
        if (runProgram(probe).status == 0) return form;
    }
    return std::nullopt;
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
        TOVALINE_REQUIRE_TOOL(script, "script", "bsdutils");
        const auto form = scriptForm(script);
        if (!form) {
            const std::string why = script + " takes neither util-linux's nor BSD's arguments";
            if (testing_support::runningInCi()) FAIL() << why;
            GTEST_SKIP() << why;
        }
        script_ = script;
        scriptForm_ = *form;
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

    // Runs the shell with a clean environment; on a terminal through script(1).
    Outcome run(const std::string& shellPath, const std::vector<std::string>& arguments,
                bool onTerminal) {
        fs::remove(home_.path() + "/starts");
        std::map<std::string, std::string> environment = {
            {"HOME", home_.path()},
            {"PATH", fs::path(shellPath).parent_path().string() + ":/usr/bin:/bin"},
            {"TERM", "dumb"},
            {"SHELL", "/bin/sh"},  // util-linux script(1) runs its command with $SHELL -c
            {"ZDOTDIR", home_.path()},
            {"XDG_CONFIG_HOME", home_.path() + "/.config"},
            {"XDG_DATA_HOME", home_.path() + "/.local/share"},
        };
        testing_support::ProgramRun request{shellPath,    arguments, environment,
                                            std::nullopt, "",        ""};
        if (onTerminal) {
            std::vector<std::string> command = {shellPath};
            command.insert(command.end(), arguments.begin(), arguments.end());
            request.program = script_;
            request.arguments = scriptArguments(scriptForm_, command);
        }
        const auto result = runProgram(request);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        const std::string startsFile = home_.path() + "/starts";
        return {fs::exists(startsFile) ? readFile(startsFile) : "", result.out + result.err};
    }

private:
    TemporaryDirectory home_;
    std::string script_;
    ScriptForm scriptForm_ = ScriptForm::UtilLinux;
};

TEST_F(StartupSnippetTest, StartsTovalineOnlyInAnInteractiveShellOnATerminal) {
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
            EXPECT_EQ(run(shellPath, c.arguments, c.onTerminal).starts, c.starts) << c.what;
        }
    }
}

// A shell on a machine where tovaline is not installed (or not yet on PATH) starts as usual,
// without an error message from the start-up file.
TEST_F(StartupSnippetTest, SaysNothingWhenTovalineIsNotInstalled) {
    for (const auto& shell : shells) {
        SCOPED_TRACE(shell.name + " with ~/" + shell.startupFile);
        TOVALINE_REQUIRE_TOOL(shellPath, shell.name, shell.name);
        writeStartupFile(shell, false);
        const auto outcome = run(shellPath, shell.interactive, true);
        EXPECT_EQ(outcome.starts, "");
        EXPECT_EQ(outcome.output.find("tovaline"), std::string::npos) << outcome.output;
    }
}

}  // namespace
