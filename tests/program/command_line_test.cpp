// tovaline's command line against the built program: every line's exact output, stream and
// status, and proof that a line the interface answers itself touches no state and starts no brew.

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/completion/script_request.h"
#include "cli/dump.h"
#include "cli/elements.h"
#include "cli/entry.h"
#include "cli/help.h"
#include "support/golden.h"
#include "support/map_environment.h"
#include "support/run_program.h"
#include "support/tovaline_sandbox.h"
#include "update/tovaline_command.h"

namespace {

using testing_support::ProgramResult;

const std::string usageBlock =
    "Usage: tovaline [--force]\n"
    "  See 'tovaline --help' for more information.\n";

std::string report(const std::string& message) { return "Error: " + message + "\n" + usageBlock; }

// tovaline's help screen at a width as the program prints it, from its definition and with the
// line feed that ends every answer. The golden files hold the program's own screens; tests other
// than their writer compare with this, never with the files.
std::string helpScreen(std::int64_t width = 80) {
    return cli::renderHelpScreen({&update::tovalineDefinition()}, cli::Visibility::Default, width) +
           "\n";
}

// A sandbox of its own for every run (testing_support::TovalineSandbox: its own home, state
// directory, TMPDIR and search path), with a fake brew that notes each call and reports nothing
// outdated.
class Sandbox : public testing_support::TovalineSandbox {
public:
    // The script appends its arguments to the log before it prints, so the log file comes into
    // being with the first call and its absence proves that brew was not started. The daily query
    // is logged as "outdated --json=v2".
    Sandbox() {
        writeBrew(
            "#!/bin/sh\n"
            "echo \"$@\" >> \"$FAKE_BREW_LOG\"\n"
            "echo '{\"formulae\":[],\"casks\":[]}'\n");
        std::filesystem::create_directories(state());
    }

    std::string bin() const { return root() + "/bin"; }
    std::string calls() const { return brewLogPath(); }

    // Works on a copy, so the sandbox's own variables stay as they are for the next run. An entry
    // of `extra` replaces a variable of the same name.
    std::map<std::string, std::string> environmentWith(
        const std::map<std::string, std::string>& extra = {}) const {
        std::map<std::string, std::string> variables = environment;
        for (const auto& [name, value] : extra) variables[name] = value;
        return variables;
    }

    // Each call starts a new process from the same base environment, but the files in the sandbox
    // stay between calls. A second call therefore meets the record and the brew log that the first
    // one left.
    ProgramResult run(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& extra = {},
                      const std::string& argv0 = {}) const {
        testing_support::ProgramRun run;
        run.program = TOVALINE_BINARY;
        run.arguments = arguments;
        run.environment = environmentWith(extra);
        run.argv0 = argv0;
        return testing_support::runProgram(run);
    }

    // Stays true after the first call, because nothing in this file deletes the log. A test that
    // needs to count calls reads the log's lines instead.
    bool brewWasCalled() const { return std::filesystem::exists(calls()); }
};

enum class Stream { Out, Err };

// One line and its full outcome: `text` is everything written to `stream`, and the other stream
// has to be empty.
struct Case {
    std::vector<std::string> arguments;
    Stream stream;
    std::string text;
    int status;
};

// For lines that end without the daily check only; a line that runs it would fail the last two
// expectations. The sandbox is new for each case, so no case can pass or fail because of a record
// that another one left.
void expectOutcome(const Case& c, const std::map<std::string, std::string>& extra = {}) {
    SCOPED_TRACE("arguments: " + testing::PrintToString(c.arguments));
    const Sandbox sandbox;
    const ProgramResult result = sandbox.run(c.arguments, extra);
    EXPECT_EQ(result.status, c.status);
    if (c.stream == Stream::Out) {
        EXPECT_EQ(result.out, c.text);
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_EQ(result.err, c.text);
        EXPECT_EQ(result.out, "");
    }
    // Brew and the state are checked apart, since a run could start brew and still record nothing,
    // or write a record without asking brew.
    EXPECT_FALSE(sandbox.brewWasCalled()) << "a line the interface answers started brew";
    EXPECT_TRUE(sandbox.untouched()) << "a line the interface answers touched the state";
}

TEST(CommandLine, RunsTheDailyCheckWhenTheLineParses) {
    const std::vector<std::vector<std::string>> lines = {
        {}, {"--force"}, {"--force", "--force"}, {"--force", "--"}, {"--"}};
    for (const auto& arguments : lines) {
        SCOPED_TRACE("arguments: " + testing::PrintToString(arguments));
        // A sandbox shared by the five lines would break the test: the first run records today,
        // and a later line without --force would then print nothing.
        const Sandbox sandbox;
        const ProgramResult result = sandbox.run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "No updates available\n");
        EXPECT_EQ(result.err, "");
        // The log is compared whole, so this also proves that brew was asked once and that no
        // upgrade followed.
        EXPECT_EQ(testing_support::readFile(sandbox.calls()), "outdated --json=v2\n");
        // The record lands in the sandbox, so the usage-error cases would see it if it did.
        EXPECT_TRUE(sandbox.record().storedDate()) << sandbox.record().where();
        // The counterpart of expectOutcome's check: it shows that untouched() does notice a run
        // that writes the record.
        EXPECT_FALSE(sandbox.untouched());
    }
}

// All the runs share one sandbox on purpose, as each step depends on the record and the log left
// by the one before.
TEST(CommandLine, ForceSkipsTheDailyCheckAndNothingElseDoes) {
    const Sandbox sandbox;
    // An assertion rather than an expectation: without a completed first run there is no record of
    // today, and the silence expected below would mean nothing.
    ASSERT_EQ(sandbox.run({}).out, "No updates available\n");
    // The same day again: nothing at all, not even for a lone terminator.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"--"}}) {
        const ProgramResult again = sandbox.run(arguments);
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.out, "");
        EXPECT_EQ(again.err, "");
    }
    // Still a single line after three runs, so the two silent ones did not ask brew at all, rather
    // than asking and hiding the answer.
    EXPECT_EQ(testing_support::readFile(sandbox.calls()), "outdated --json=v2\n");
    EXPECT_EQ(sandbox.run({"--force"}).out, "No updates available\n");
    EXPECT_EQ(testing_support::readFile(sandbox.calls()),
              "outdated --json=v2\noutdated --json=v2\n");
}

// Counted in single-character edits, '--forc' is one away from '--force' and '--foo' is three away
// ('o' becomes 'r', then 'c' and 'e' are added), which still earns a suggestion. '--fix' needs
// four and gets none. '-help=x' is an unknown option although '-help' alone prints the help
// screen, so an attached value changes how a single-dash word is read.
TEST(CommandLine, ReportsUnknownOptionsWithSuggestions) {
    const std::vector<Case> cases = {
        {{"--bogus"}, Stream::Err, report("Unknown option '--bogus'"), 64},
        {{"--forc"}, Stream::Err, report("Unknown option '--forc'. Did you mean '--force'?"), 64},
        {{"--Force"}, Stream::Err, report("Unknown option '--Force'. Did you mean '--force'?"), 64},
        {{"--foo"}, Stream::Err, report("Unknown option '--foo'. Did you mean '--force'?"), 64},
        {{"-force"}, Stream::Err, report("Unknown option '-force'. Did you mean '--force'?"), 64},
        // Distance 4 or more: no suggestion; the help names are never suggested.
        {{"--fix"}, Stream::Err, report("Unknown option '--fix'"), 64},
        {{"--f"}, Stream::Err, report("Unknown option '--f'"), 64},
        {{"--FORCE"}, Stream::Err, report("Unknown option '--FORCE'"), 64},
        {{"--hlep"}, Stream::Err, report("Unknown option '--hlep'"), 64},
        // Short names never get a suggestion.
        {{"-f"}, Stream::Err, report("Unknown option '-f'"), 64},
        {{"-1"}, Stream::Err, report("Unknown option '-1'"), 64},
        // No version flag, no abbreviations, no case folding, no help under other spellings.
        {{"--version"}, Stream::Err, report("Unknown option '--version'"), 64},
        {{"--h"}, Stream::Err, report("Unknown option '--h'"), 64},
        {{"--HELP"}, Stream::Err, report("Unknown option '--HELP'"), 64},
        {{"-help=x"}, Stream::Err, report("Unknown option '-help'"), 64},
        // An attached value is never part of the name.
        {{"--bogus=1"}, Stream::Err, report("Unknown option '--bogus'"), 64},
        {{"--forc=1"}, Stream::Err, report("Unknown option '--forc'. Did you mean '--force'?"), 64},
        // Options are reported before values, and only the first of them.
        {{"extra", "--bogus"}, Stream::Err, report("Unknown option '--bogus'"), 64},
        {{"--bogus", "extra"}, Stream::Err, report("Unknown option '--bogus'"), 64},
        {{"--force", "-x", "--bogus"}, Stream::Err, report("Unknown option '-x'"), 64},
        // Bytes that are not UTF-8 are shown as they came.
        {{"--\xff\xfe"}, Stream::Err, report("Unknown option '--\xff\xfe'"), 64},
    };
    for (const auto& c : cases) expectOutcome(c);
}

// A value on --force is reported wherever it stands on the line, so '--help --force=yes' prints
// the error and no help. Only an invalid option or a completion request is shown elsewhere in this
// file to come before it.
TEST(CommandLine, ReportsValuesGivenToTheFlagBeforeHelpAndUnknownOptions) {
    // The value is all that follows the first '=': '--force=a=b' is reported with 'a=b'.
    const std::string yes =
        "The option '--force' does not take any value, but 'yes' was specified.";
    // An '=' with nothing after it still counts as a value, the empty one, so '--force=' is an
    // error and not another spelling of '--force'.
    const std::string empty = "The option '--force' does not take any value, but '' was specified.";
    const std::vector<Case> cases = {
        {{"--force=yes"}, Stream::Err, report(yes), 64},
        {{"--force="}, Stream::Err, report(empty), 64},
        {{"--help", "--force=yes"}, Stream::Err, report(yes), 64},
        {{"--force=", "-h"}, Stream::Err, report(empty), 64},
        {{"--bogus", "extra", "--force=yes"}, Stream::Err, report(yes), 64},
        {{"--force=a=b"},
         Stream::Err,
         report("The option '--force' does not take any value, but 'a=b' was specified."),
         64},
    };
    for (const auto& c : cases) expectOutcome(c);
}

// One leftover word gets the singular sentence; two or more get a count and a list in the order
// typed. The empty string and a lone '-' count as words, not options. Only the first '--' is the
// terminator: in '--force -- -- --help' the second one is itself a leftover, which makes two with
// '--help'.
TEST(CommandLine, ReportsExtraValuesAsTyped) {
    const std::vector<Case> cases = {
        {{"extra"}, Stream::Err, report("Unexpected argument 'extra'"), 64},
        // There is no help subcommand.
        {{"help"}, Stream::Err, report("Unexpected argument 'help'"), 64},
        {{""}, Stream::Err, report("Unexpected argument ''"), 64},
        {{"-"}, Stream::Err, report("Unexpected argument '-'"), 64},
        {{"extra1", "extra2"},
         Stream::Err,
         report("2 unexpected arguments: 'extra1', 'extra2'"),
         64},
        {{"a", "b", "c"}, Stream::Err, report("3 unexpected arguments: 'a', 'b', 'c'"), 64},
        // After the terminator nothing is an option or a request, and "--" itself is not listed.
        {{"--", "extra"}, Stream::Err, report("Unexpected argument 'extra'"), 64},
        {{"--", "--force"}, Stream::Err, report("Unexpected argument '--force'"), 64},
        {{"--", "-h"}, Stream::Err, report("Unexpected argument '-h'"), 64},
        {{"--force", "--", "--", "--help"},
         Stream::Err,
         report("2 unexpected arguments: '--', '--help'"),
         64},
        {{"\xff"}, Stream::Err, report("Unexpected argument '\xff'"), 64},
    };
    for (const auto& c : cases) expectOutcome(c);
}

// A word is invalid when it has three dashes or no name before its '='. One such word anywhere
// before a terminator outranks help, a value on --force and a request for a script.
// '---completion' belongs here only because --force stands before it; as the first word it is a
// callback request, which the completion test covers.
TEST(CommandLine, ReportsInvalidOptionsFirst) {
    const std::vector<Case> cases = {
        {{"---"}, Stream::Err, report("Invalid option: ---"), 64},
        {{"---force"}, Stream::Err, report("Invalid option: ---force"), 64},
        {{"--=x"}, Stream::Err, report("Invalid option: --=x"), 64},
        {{"-=x"}, Stream::Err, report("Invalid option: -=x"), 64},
        {{"--help", "---"}, Stream::Err, report("Invalid option: ---"), 64},
        {{"--force=yes", "--=x"}, Stream::Err, report("Invalid option: --=x"), 64},
        {{"--force", "---completion"}, Stream::Err, report("Invalid option: ---completion"), 64},
        {{"--generate-completion-script", "bash", "---"},
         Stream::Err,
         report("Invalid option: ---"),
         64},
    };
    for (const auto& c : cases) expectOutcome(c);
}

TEST(CommandLine, AnswersHelpBeforeTheDumpAndEverythingLeftOver) {
    const std::string help = helpScreen();
    const std::string dump =
        cli::renderDump(cli::CommandPath{&update::tovalineDefinition()}).value_or("") + "\n";
    const std::vector<Case> cases = {
        {{"--help"}, Stream::Out, help, 0},
        {{"-h"}, Stream::Out, help, 0},
        {{"--help=x"}, Stream::Out, help, 0},
        {{"-h=x"}, Stream::Out, help, 0},
        {{"-help"}, Stream::Out, help, 0},
        {{"-xh"}, Stream::Out, help, 0},
        {{"--bogus", "--help"}, Stream::Out, help, 0},
        {{"--help", "--bogus"}, Stream::Out, help, 0},
        {{"extra", "-h"}, Stream::Out, help, 0},
        {{"--force", "--help"}, Stream::Out, help, 0},
        // No argument is hidden, so the hidden level shows the same screen.
        {{"--help-hidden"}, Stream::Out, help, 0},
        {{"--help-hidden=1", "--bogus"}, Stream::Out, help, 0},
        {{"--experimental-dump-help", "--help"}, Stream::Out, help, 0},
        {{"--experimental-dump-help", "--help-hidden"}, Stream::Out, help, 0},
        {{"--experimental-dump-help"}, Stream::Out, dump, 0},
        {{"--experimental-dump-help=1", "extra", "--bogus"}, Stream::Out, dump, 0},
        {{"--force", "--experimental-dump-help"}, Stream::Out, dump, 0},
    };
    for (const auto& c : cases) expectOutcome(c);
}

TEST(CommandLine, CompletionRequestsWinOverEverythingTheyPrecede) {
    const testing_support::MapEnvironment noShell;
    const auto scriptFor = [&](const std::vector<std::string>& arguments) {
        const auto elements = cli::splitArguments(arguments);
        const cli::CommandPath path{&update::tovalineDefinition()};
        const auto found = cli::requestBeforeOwnArguments(path, *elements);
        if (!found) return std::string("no script");
        return cli::completionOutcome(cli::answerCompletionScriptRequest(
                                          update::tovalineDefinition(), found->value, noShell),
                                      {&update::tovalineDefinition()})
                   .text +
               "\n";
    };
    const std::vector<std::string> bash = {"--force", "--generate-completion-script", "bash",
                                           "--help"};
    const std::vector<Case> cases = {
        {bash, Stream::Out, scriptFor(bash), 0},
        {{"--force=x", "--generate-completion-script=zsh", "--bogus", "extra"},
         Stream::Out,
         scriptFor({"--generate-completion-script=zsh"}),
         0},
        // The callback of a command with no routines of its own always ends in the
        // invalid-state report, even when its words look like a help request.
        {{"---completion", "--", "--force"},
         Stream::Err,
         report("Internal error. Invalid state while parsing command-line arguments."),
         64},
        {{"---completion", "--help"},
         Stream::Err,
         report("Internal error. Invalid state while parsing command-line arguments."),
         64},
    };
    for (const auto& c : cases) expectOutcome(c);
}

TEST(CommandLine, HelpScreenFitsTheWidthFromColumns) {
    for (const std::int64_t width : {80, 69, 47, 40, 26}) {
        const std::string columns = std::to_string(width);
        SCOPED_TRACE("COLUMNS=" + columns);
        const Sandbox sandbox;
        const ProgramResult result = sandbox.run({"--help"}, {{"COLUMNS", columns}});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        testing_support::expectGolden("tovaline/help-" + columns + ".txt", result.out);
        EXPECT_EQ(result.out, helpScreen(width));
    }
    // A decimal integer, signed or not, is the width; anything else is none, and a pipe is 80
    // columns wide. What each width gives is for the help screen's own tests to say.
    struct WidthCase {
        std::string columns;
        std::int64_t width;
    };
    const std::vector<WidthCase> others = {
        {"100", 100}, {"70", 70}, {"+80", 80}, {"20", 20},
        {"0", 0},     {"-1", -1}, {"abc", 80}, {"", 80},
    };
    for (const auto& c : others) {
        SCOPED_TRACE("COLUMNS=" + c.columns);
        expectOutcome({{"--help"}, Stream::Out, helpScreen(c.width), 0}, {{"COLUMNS", c.columns}});
    }
}

// Runs tovaline with standard output on a new pseudo-terminal of the given size, without
// COLUMNS, and gives back what it wrote there.
std::string runOnTerminal(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                          unsigned short columns) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        return {};
    }
    // Keep line feeds as they are, so the output compares with the golden files.
    termios attributes{};
    tcgetattr(slave, &attributes);
    attributes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &attributes);

    std::vector<std::string> argvStrings = {TOVALINE_BINARY};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings =
        testing_support::environmentStrings(sandbox.environmentWith());
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(slave, STDOUT_FILENO);
        close(master);
        close(slave);
        execve(TOVALINE_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    close(slave);
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t r = read(master, buffer, sizeof buffer);
        if (r > 0) {
            output.append(buffer, static_cast<std::size_t>(r));
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // end of file, or EIO once the child has closed its side
        }
    }
    close(master);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return output;
}

TEST(CommandLine, HelpScreenFitsTheTerminalWithoutColumns) {
    const Sandbox sandbox;
    testing_support::expectGolden("tovaline/help-terminal-44.txt",
                                  runOnTerminal(sandbox, {"--help"}, 44));
    EXPECT_EQ(runOnTerminal(sandbox, {"-h"}, 120), helpScreen());
    // Standard output on a pipe: 80 columns, whatever the terminal the tests run on.
    expectOutcome({{"--help"}, Stream::Out, helpScreen(), 0});
}

TEST(CommandLine, NamesTheCommandTovalineUnderAnyProgramName) {
    const Sandbox sandbox;
    const std::string link = sandbox.bin() + "/update-my-brew";
    std::filesystem::create_symlink(TOVALINE_BINARY, link);
    for (const std::string& argv0 : {std::string("some-other-name"), link}) {
        SCOPED_TRACE("argv0: " + argv0);
        testing_support::ProgramRun run;
        run.program = argv0 == link ? link : std::string(TOVALINE_BINARY);
        run.argv0 = argv0;
        run.environment = sandbox.environmentWith();
        run.arguments = {"--bogus"};
        EXPECT_EQ(testing_support::runProgram(run).err, report("Unknown option '--bogus'"));
        run.arguments = {"--help"};
        EXPECT_EQ(testing_support::runProgram(run).out, helpScreen());
    }
    EXPECT_FALSE(sandbox.brewWasCalled());
}

}  // namespace
