#include <gtest/gtest.h>

#include <stdexcept>

#include "cli/builtins.h"
#include "cli/completion/bash_script.h"
#include "cli/completion/callback.h"
#include "cli/completion/fish_script.h"
#include "cli/completion/protocol.h"
#include "cli/completion/script_request.h"
#include "cli/completion/shells.h"
#include "cli/completion/zsh_script.h"
#include "cli/description.h"
#include "cli/dump.h"
#include "cli/entry.h"
#include "cli/parser.h"
#include "support/builders.h"
#include "support/declaration_invariants.h"
#include "support/map_environment.h"
#include "support/run_program.h"
#include "support/sample_command.h"

namespace cli {
namespace {

using testing_support::MapEnvironment;
using testing_support::oneFlagCommand;
using testing_support::sampleCommand;
using Words = std::vector<std::string>;
using Variables = std::map<std::string, std::string, std::less<>>;

// Takes the map by value and moves it on, so a braced list of pairs can be written straight into
// the call.
MapEnvironment environmentOf(Variables variables) { return MapEnvironment(std::move(variables)); }

// The word that starts every callback.
const std::string callbackWord(builtin(BuiltinRequest::CompletionCallback).word);

const char* const invalidStateLine =
    "Error: Internal error. Invalid state while parsing command-line arguments.";

// Gives a meaningful answer only when called from inside a completion routine. Outside a callback
// requestingShell holds no shell and the result is "none".
std::string shellProbeName() {
    auto shell = requestingShell().shell;
    return shell ? std::string(shellName(*shell)) : "none";
}

class Completion : public ::testing::Test {
protected:
    const CommandDefinition sample = sampleCommand([]() -> std::optional<std::string> {
        if (auto shell = requestingShell().shell) return std::string(shellName(*shell));
        return std::nullopt;
    });
    const CommandDefinition sweep = oneFlagCommand();
};

// The report of every fault of a callback, with the command's usage line.
Outcome invalidState(const std::string& usage) {
    const std::string name = usage.substr(0, usage.find(' '));
    return Outcome::usageError(std::string(invalidStateLine) + "\nUsage: " + usage + "\n  See '" +
                               name + " --help' for more information.");
}

const std::string sampleUsage = "sample-tool [<options>] <mode> [<file> ...] <subcommand>";
const std::string probeUsage =
    "probe [--boom <value>] [--empty <value>] [--unset <value>] [--unsetAsync <value>] "
    "[--unsetDeprecated <value>] [--later <value>] [-tag <value>] [--shell <value>]";

// What the entry makes of the callback's answer for the command.
Outcome answered(const CommandDefinition& root, const Words& arguments,
                 const Environment& environment) {
    return completionOutcome(answerCompletionCallback(root, arguments, environment), {&root});
}

// What the entry makes of the completion-script request that the line makes; nothing without a
// request.
std::optional<Outcome> scriptAnswered(const CommandDefinition& root,
                                      const std::vector<Element>& elements,
                                      const Environment& environment) {
    const CommandPath path{&root};
    const std::optional<RequestFound> found = requestBeforeOwnArguments(path, elements);
    if (!found) return std::nullopt;
    EXPECT_EQ(found->request, BuiltinRequest::CompletionScript);
    return completionOutcome(answerCompletionScriptRequest(root, found->value, environment),
                             {&root});
}

// Uses the EXPECT forms, so all three fields are compared even after one differs, and a loop over
// cases carries on to the next. The last argument names the failing case in the output.
void expectOutcome(const Outcome& actual, const Outcome& expected, const std::string& what) {
    EXPECT_EQ(actual.text, expected.text) << what;
    EXPECT_EQ(actual.status, expected.status) << what;
    EXPECT_EQ(actual.stream, expected.stream) << what;
}

// Only labels failures. Empty words at the front leave no trace, because a space is added only
// once there is some text, so two different cases can share a label.
std::string joined(const Words& words) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// ---------------------------------------------------------------------------------------------
// The callback

TEST_F(Completion, CallbackAnswersTheProgramsRoutines) {
    struct Case {
        Words arguments;  // after "---completion"
        std::string shell;
        std::string answer;
    };
    const std::vector<Case> cases = {
        // custom: index and offset lead the words; the prefix is cut from the last word
        {{"--", "--name", "2", "2", "sample-tool", "--name", "al"},
         "bash",
         "alice\nalbert\nal_at2_of3"},
        {{"--", "-n", "2", "0", "sample-tool", "-n", ""}, "bash", "alice\nalbert\nbob\n_at2_of3"},
        {{"--", "--name", "1", "9", "sample-tool", "alb"}, "bash", "albert\nalb_at1_of2"},
        {{"--", "--name", "0", "0"}, "bash", "alice\nalbert\nbob\n_at0_of0"},
        {{"--", "--name", "-1", "0", "x"}, "bash", "alice\nalbert\nbob\n_at-1_of1"},
        // a prefix counts user-perceived characters: e and its combining accent are one
        {{"--", "--name", "1", "1", "sample-tool", "e\xcc\x81z"}, "bash", "e\xcc\x81_at1_of2"},
        // positional arguments by index and by key
        {{"--", "positional@0", "1", "2", "sample-tool", "sl"}, "bash", "slow\nsl_mode1"},
        {{"--", "mode", "1", "0", "sample-tool", ""}, "fish", "fast\nslow\n_mode1"},
        // asynchronous, and seeing the shell that asks from its own thread
        {{"--", "--remote", "2", "1", "x", "--remote", "u"}, "fish", "upstream\nu_via_fish"},
        // deprecated: every word unparsed, integers and terminators included
        {{"--", "--legacy", "a", "-b", "--", "7"}, "bash", "old\nolder\nold_4"},
        // the subcommand walk
        {{"remote", "add", "--", "name", "3", "1", "sample-tool", "remote", "add", "w"},
         "bash",
         "work\nw_last_w"},
        {{"remote", "add", "--", "positional@0", "3", "0", "sample-tool", "remote", "add", ""},
         "bash",
         "home\nwork\n_last_"},
        // zsh drops the last line of every answer, so one more is given
        {{"--", "--legacy"}, "zsh", "old\nolder\nold_0\n "},
        {{"--", "--name", "1", "1", "x", "b"}, "zsh", "bob\nb_at1_of2\n "},
    };
    for (const auto& c : cases) {
        Words arguments{callbackWord};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const MapEnvironment environment = environmentOf({{"COMPLETION_SHELL", c.shell}});
        expectOutcome(answered(sample, arguments, environment), Outcome::cleanExit(c.answer),
                      joined(arguments));
    }
}

TEST_F(Completion, CallbackFaultsAreTheInvalidStateReport) {
    const std::vector<Words> faults = {
        {},
        {"--"},
        {"bogus", "--", "--name", "0", "0"},  // no such subcommand
        {"help", "--", "subcommands"},        // the walk is of the command's own subcommands
        {"remote"},                           // a walk with no identifier
        {"--", "--"},
        {"--", "---"},  // what scripts write when they cannot name the argument
        {"--", "--bogus", "0", "0"},
        {"--", "--color", "0", "0"},  // a list is completed by the shell itself
        {"--", "-c", "0", "0"},
        {"--", "-level", "0", "0"},
        {"--", "--include", "0", "0"},  // no completion kind at all
        {"--", "files", "0", "0"},
        {"--", "nokey", "0", "0"},
        {"--", "", "0", "0"},
        {"--", "positional@2", "0", "0"},
        {"--", "positional@-1", "0", "0"},
        {"--", "positional@", "0", "0"},
        {"--", "positional@x", "0", "0"},
        {"--", "positional@ 0", "0", "0"},
        {"--", "--name"},
        {"--", "--name", "1"},
        {"--", "--name", "x", "0", "w"},
        {"--", "--name", "0", "1.5", "w"},
        {"--", "--name", "0", "+1", "w"},
        {"--", "--name", "0", "-1", "w"},
        {"--", "--name", "0", "1"},  // no word to take a prefix of
        {"--", "--remote", "0"},
        {"remote", "add", "--", "url", "0", "0"},
        {"remote", "--", "name", "0", "0"},  // that positional belongs to add
        {"internal", "--", "--dump"},
        {"build", "--", "--target", "0", "0"},
        {"build", "--", "--help"},  // built-in flags are not the command's own arguments
    };
    for (const auto& fault : faults) {
        Words arguments{callbackWord};
        arguments.insert(arguments.end(), fault.begin(), fault.end());
        expectOutcome(answered(sample, arguments, MapEnvironment()), invalidState(sampleUsage),
                      joined(arguments));
    }
}

// A command without routines of its own answers no callback, even one that names its flags.
TEST_F(Completion, EveryCallbackOfACommandWithoutRoutinesIsTheInvalidStateReport) {
    const std::vector<Words> lines = {
        {"---completion"},
        {"---completion", "--"},
        {"---completion", "--", "--force"},
        {"---completion", "--", "--force", "0", "0", "sweep", ""},
        {"---completion", "--", "-h"},
        {"---completion", "--", "--help"},
        {"---completion", "help", "--", "subcommands"},
        {"---completion", "help", "--", "positional@0", "0", "0"},
    };
    const Outcome expected =
        Outcome::usageError(std::string(invalidStateLine) +
                            "\nUsage: sweep [--force]\n  See 'sweep --help' for more information.");
    for (const auto& line : lines) {
        const MapEnvironment environment = environmentOf({{"COMPLETION_SHELL", "zsh"}});
        expectOutcome(answered(sweep, line, environment), expected, joined(line));
    }
}

// Routines that misbehave, and ones that report what the callback told them. Every option but
// -tag, which has a single-dash long name, has a long name.
CommandDefinition probeCommand() {
    const auto custom = [](const std::string& name, CompletionKind completion) {
        return cli::option(name, {name == "tag" ? singleDashName(name) : longName(name)}, "value",
                           "", std::move(completion));
    };
    return testing_support::wellFormed(cli::command(
        "Probe",
        {
            custom("boom", CompletionKind::customRoutine(
                               [](const Words&, std::int64_t, const std::string&) -> Words {
                                   throw std::runtime_error("routine failed");
                               })),
            custom("empty",
                   CompletionKind::customRoutine(
                       [](const Words&, std::int64_t, const std::string&) { return Words{}; })),
            custom("unset", CompletionKind::customRoutine(nullptr)),
            custom("unsetAsync", CompletionKind::customAsyncRoutine(nullptr)),
            custom("unsetDeprecated", CompletionKind::customDeprecatedRoutine(nullptr)),
            custom("later", CompletionKind::customAsyncRoutine(
                                [](const Words&, std::int64_t, const std::string&) -> Words {
                                    throw std::runtime_error("failed on its own thread");
                                })),
            custom("tag", CompletionKind::customRoutine(
                              [](const Words&, std::int64_t, const std::string& prefix) {
                                  return Words{"tag:" + prefix};
                              })),
            custom("shell", CompletionKind::customDeprecatedRoutine([](const Words&) {
                       auto version = requestingShell().version;
                       return Words{shellProbeName(), version ? *version : "none"};
                   })),
        }));
}

TEST_F(Completion, RoutinesThatFailOrAreMissingAreTheInvalidStateReport) {
    const CommandDefinition probe = probeCommand();
    for (const char* identifier :
         {"--boom", "--unset", "--unsetAsync", "--unsetDeprecated", "--later"}) {
        const Words arguments{callbackWord, "--", identifier, "0", "0", "w"};
        expectOutcome(answered(probe, arguments, MapEnvironment()), invalidState(probeUsage),
                      identifier);
    }
    // No candidates is an answer, and the exit step then prints nothing at all.
    expectOutcome(answered(probe, {callbackWord, "--", "--empty", "0", "0"}, MapEnvironment()),
                  Outcome::cleanExit(""), "--empty");
    // A single-dash long name is matched as the parser would match it.
    expectOutcome(
        answered(probe, {callbackWord, "--", "-tag", "1", "2", "x", "abc"}, MapEnvironment()),
        Outcome::cleanExit("tag:ab"), "-tag");
}

// The shell is a value of the callback, read from the environment; the routine sees it while it
// runs, and nothing outlives the callback.
TEST_F(Completion, CallbackTellsTheRoutineWhichShellAsks) {
    const CommandDefinition probe = probeCommand();
    const Words arguments{callbackWord, "--", "--shell"};
    struct Case {
        Variables environment;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {{{"COMPLETION_SHELL", "bash"}, {"COMPLETION_SHELL_VERSION", "5.2.21"}}, "bash\n5.2.21"},
        {{{"COMPLETION_SHELL", "zsh"}, {"COMPLETION_SHELL_VERSION", "5.9"}}, "zsh\n5.9\n "},
        {{{"COMPLETION_SHELL", "tcsh"}}, "none\nnone"},
        {{{"COMPLETION_SHELL", "Bash"}}, "none\nnone"},
        {{{"COMPLETION_SHELL_VERSION", "3.7.0"}}, "none\n3.7.0"},
        {{{"COMPLETION_SHELL_VERSION", ""}}, "none\n"},
        {{}, "none\nnone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const MapEnvironment environment(c.environment);
        expectOutcome(answered(probe, arguments, environment), Outcome::cleanExit(c.answer),
                      c.answer);
        EXPECT_EQ(requestingShell().shell, std::nullopt);
        EXPECT_EQ(requestingShell().version, std::nullopt);
    }
}

TEST_F(Completion, ShellNames) {
    EXPECT_EQ(shellName(Shell::Zsh), "zsh");
    EXPECT_EQ(shellName(Shell::Bash), "bash");
    EXPECT_EQ(shellName(Shell::Fish), "fish");
    EXPECT_EQ(shellNamed("fish"), Shell::Fish);
    // Lookup takes the exact name only. Paths, other letter case and trailing blanks are not
    // tidied up here, so a caller that holds a path such as /bin/bash has to cut out the last
    // component first.
    for (const char* name : {"", "Bash", "BASH", "/bin/bash", "bash ", "sh", "tcsh"}) {
        EXPECT_EQ(shellNamed(name), std::nullopt) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// The completion-script request

std::vector<Element> split(const Words& arguments) {
    auto result = splitArguments(arguments);
    EXPECT_TRUE(result) << joined(arguments);
    if (result) return *result;
    return {};
}

// A command's script for the shell, as the generator gives it; the scripts' own tests hold it to
// their golden files.
std::string scriptOf(Shell shell, const CommandDefinition& command) {
    const ToolDescription description = describeTool({&command});
    switch (shell) {
        case Shell::Zsh:
            return generateZshScript(description);
        case Shell::Bash:
            return generateBashScript(description);
        case Shell::Fish:
            return generateFishScript(description);
    }
    return {};
}

const std::string shellListTail =
    "Please use --generate-completion-script=<shell> with one of:\n"
    "    zsh bash fish\n"
    "Usage: sweep [--force]\n"
    "  See 'sweep --help' for more information.";

TEST_F(Completion, ScriptRequestsFindTheShell) {
    struct Expected {
        enum { None, Script, Unsupported, Undetected } kind;
        Shell shell = Shell::Bash;
        std::string name;
    };
    struct Case {
        Words arguments;
        std::optional<std::string> shellVariable;
        Expected expected;
    };
    const std::string option = "--generate-completion-script";
    const auto script = [](Shell shell) { return Expected{Expected::Script, shell, {}}; };
    const auto unsupported = [](std::string name) {
        return Expected{Expected::Unsupported, Shell::Bash, std::move(name)};
    };
    const Expected undetected{Expected::Undetected, Shell::Bash, {}};
    const Expected none{Expected::None, Shell::Bash, {}};
    const std::vector<Case> cases = {
        {{option, "bash"}, "/bin/zsh", script(Shell::Bash)},
        {{option + "=fish"}, std::nullopt, script(Shell::Fish)},
        {{"--force", option, "bash", "--help"}, std::nullopt, script(Shell::Bash)},
        {{"--help", "--experimental-dump-help", "stray", "--bogus", option, "zsh", "-x"},
         std::nullopt,
         script(Shell::Zsh)},
        {{"--force=yes", option + "=zsh"}, std::nullopt, script(Shell::Zsh)},
        {{option, "zsh", option, "fish"}, std::nullopt, script(Shell::Fish)},
        // autodetection from the last path component of SHELL
        {{option}, "/bin/zsh", script(Shell::Zsh)},
        {{option}, "/usr/local/bin/fish", script(Shell::Fish)},
        {{option}, "bash", script(Shell::Bash)},
        {{option}, "//bin//zsh//", script(Shell::Zsh)},
        {{option, "--force"}, "/bin/bash", script(Shell::Bash)},
        {{option, "-h"}, "/bin/fish", script(Shell::Fish)},
        {{option, "--", "bash"}, "/bin/fish", script(Shell::Fish)},
        {{option, "zsh", option}, "/bin/bash", script(Shell::Bash)},
        {{option}, std::nullopt, undetected},
        {{option}, "", undetected},
        {{option}, "///", undetected},
        {{option}, "/bin/tcsh", undetected},
        {{option}, "/bin/bash5", undetected},
        {{option}, "/bin/Bash", undetected},
        {{option}, "/bin/zsh/ ", undetected},
        // a name given is used unchanged, however odd
        {{option, "BASH"}, "/bin/bash", unsupported("BASH")},
        {{option + "=/bin/bash"}, std::nullopt, unsupported("/bin/bash")},
        {{option + "="}, "/bin/bash", unsupported("")},
        {{option, "-"}, "/bin/bash", unsupported("-")},
        {{option, ""}, "/bin/bash", unsupported("")},
        {{option + "=zsh=x"}, std::nullopt, unsupported("zsh=x")},
        // no request at all
        {{}, "/bin/bash", none},
        {{"--force", "--help"}, "/bin/bash", none},
        {{"--", option, "bash"}, "/bin/bash", none},
        {{"-generate-completion-script", "bash"}, "/bin/bash", none},
        {{"--generate-completion-scripts", "bash"}, "/bin/bash", none},
        {{"bash"}, "/bin/bash", none},
    };
    for (const auto& c : cases) {
        MapEnvironment environment;
        if (c.shellVariable) environment.set("SHELL", *c.shellVariable);
        const auto outcome = scriptAnswered(sweep, split(c.arguments), environment);
        const std::string what =
            joined(c.arguments) + " with SHELL=" + c.shellVariable.value_or("");
        switch (c.expected.kind) {
            case Expected::None:
                EXPECT_FALSE(outcome.has_value()) << what;
                break;
            case Expected::Script:
                ASSERT_TRUE(outcome.has_value()) << what;
                expectOutcome(*outcome, Outcome::cleanExit(scriptOf(c.expected.shell, sweep)),
                              what);
                break;
            case Expected::Unsupported:
                ASSERT_TRUE(outcome.has_value()) << what;
                expectOutcome(*outcome,
                              Outcome::usageError("Error: Can't generate completion scripts for '" +
                                                  c.expected.name + "'.\n" + shellListTail),
                              what);
                break;
            case Expected::Undetected:
                ASSERT_TRUE(outcome.has_value()) << what;
                expectOutcome(*outcome,
                              Outcome::usageError("Error: Can't autodetect a supported shell.\n" +
                                                  shellListTail),
                              what);
                break;
        }
    }
}

// Of a request given twice, the last shell counts, whichever form each takes; one without a
// shell among them asks for the login shell's, unless the other has its shell attached.
TEST_F(Completion, AScriptRequestGivenTwiceTakesTheLastShell) {
    const std::string option = "--generate-completion-script";
    const auto separate = [&](const std::string& shell) { return Words{option, shell}; };
    const auto attached = [&](const std::string& shell) { return Words{option + "=" + shell}; };
    const Words bare = {option};
    struct Case {
        Words first;
        Words second;
        std::optional<Shell> shell;  // nothing: no request at all
    };
    const std::vector<Case> cases = {
        {separate("zsh"), separate("fish"), Shell::Fish},
        {separate("fish"), separate("zsh"), Shell::Zsh},
        {attached("zsh"), attached("fish"), Shell::Fish},
        {attached("fish"), attached("zsh"), Shell::Zsh},
        {separate("zsh"), attached("fish"), Shell::Fish},
        {attached("fish"), separate("zsh"), Shell::Zsh},
        {separate("zsh"), separate("zsh"), Shell::Zsh},
        // one of them without a shell: the login shell's, bash here
        {separate("zsh"), bare, Shell::Bash},
        {bare, separate("zsh"), Shell::Bash},
        {bare, bare, Shell::Bash},
        // a shell attached to one rules out the flag, and the other rules out the option
        {attached("zsh"), bare, std::nullopt},
        {bare, attached("zsh"), std::nullopt},
    };
    const MapEnvironment environment = environmentOf({{"SHELL", "/bin/bash"}});
    for (const auto& c : cases) {
        Words arguments = c.first;
        arguments.insert(arguments.end(), c.second.begin(), c.second.end());
        const auto outcome = scriptAnswered(sweep, split(arguments), environment);
        if (!c.shell) {
            EXPECT_FALSE(outcome.has_value()) << joined(arguments);
            continue;
        }
        ASSERT_TRUE(outcome.has_value()) << joined(arguments);
        expectOutcome(*outcome, Outcome::cleanExit(scriptOf(*c.shell, sweep)), joined(arguments));
    }
}

TEST_F(Completion, ShellMessagesInTheirReports) {
    const std::string tail =
        "Please use --generate-completion-script=<shell> with one of:\n"
        "    zsh bash fish\n"
        "Usage: sweep [--force]\n"
        "  See 'sweep --help' for more information.";
    auto unsupported =
        scriptAnswered(sweep, split({"--generate-completion-script", "BASH"}), MapEnvironment());
    ASSERT_TRUE(unsupported);
    expectOutcome(
        *unsupported,
        Outcome::usageError("Error: Can't generate completion scripts for 'BASH'.\n" + tail),
        "unsupported");

    auto undetected = scriptAnswered(sweep, split({"--generate-completion-script"}),
                                     environmentOf({{"SHELL", "/bin/tcsh"}}));
    ASSERT_TRUE(undetected);
    expectOutcome(*undetected,
                  Outcome::usageError("Error: Can't autodetect a supported shell.\n" + tail),
                  "undetected");
}

// ---------------------------------------------------------------------------------------------
// The programs

testing_support::ProgramResult run(const std::string& program, const Words& arguments,
                                   std::map<std::string, std::string> environment) {
    testing_support::ProgramRun request;
    request.program = program;
    request.arguments = arguments;
    // emplace does nothing when the key exists, so a PATH given by the caller is kept. The map was
    // passed by value, so the caller's own copy is not touched.
    environment.emplace("PATH", "/usr/bin:/bin");
    request.environment = std::move(environment);
    return testing_support::runProgram(request);
}

TEST(CompletionProgram, SampleToolRoundTrip) {
    struct Case {
        Words arguments;
        std::map<std::string, std::string> environment;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"---completion", "--", "--name", "2", "2", "sample-tool", "--name", "al"},
         {{"COMPLETION_SHELL", "zsh"}},
         "alice\nalbert\nal_at2_of3\n \n"},
        {{"---completion", "--", "--remote", "2", "0", "sample-tool", "--remote", ""},
         {{"COMPLETION_SHELL", "bash"}, {"COMPLETION_SHELL_VERSION", "5.2"}},
         "origin\nupstream\n_via_bash\n"},
        {{"---completion", "remote", "add", "--", "name", "3", "1", "sample-tool", "remote", "add",
          "h"},
         {{"COMPLETION_SHELL", "fish"}},
         "home\nh_last_h\n"},
        {{"---completion", "--", "--legacy", "sample-tool", "--legacy", ""},
         {},
         "old\nolder\nold_3\n"},
    };
    for (const auto& c : cases) {
        const auto result = run(SAMPLE_TOOL_BINARY, c.arguments, c.environment);
        EXPECT_EQ(result.out, c.out) << joined(c.arguments);
        EXPECT_EQ(result.err, "") << joined(c.arguments);
        EXPECT_EQ(result.status, 0) << joined(c.arguments);
    }

    for (Shell shell : supportedShells()) {
        const auto result =
            run(SAMPLE_TOOL_BINARY, {"--generate-completion-script", std::string(shellName(shell))},
                {});
        EXPECT_EQ(result.out, scriptOf(shell, sampleCommand()) + "\n") << shellName(shell);
        EXPECT_EQ(result.status, 0);
    }
    const auto dump = run(SAMPLE_TOOL_BINARY, {"--experimental-dump-help"}, {});
    const CommandDefinition sample = sampleCommand();
    EXPECT_EQ(dump.out, renderDump({&sample}).value_or("") + "\n");
}

}  // namespace
}  // namespace cli
