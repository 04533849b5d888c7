#include "cli/entry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/completion/callback.h"
#include "cli/completion/script_request.h"
#include "cli/dump.h"
#include "cli/help.h"
#include "platform/console.h"
#include "support/builders.h"
#include "support/declaration_invariants.h"
#include "support/fake_console.h"
#include "support/fixed_terminal.h"
#include "support/map_environment.h"

namespace {

using cli::WindowSize;
using testing_support::FakeConsole;
using testing_support::FixedTerminal;
using testing_support::MapEnvironment;

cli::CommandDefinition sampleCommand() {
    cli::ArgumentDefinition secret =
        cli::flag("secret", {cli::longName("secret")}, "Say it softly.");
    secret.visibility = cli::Visibility::Hidden;
    return testing_support::wellFormed(cli::command(
        "SayHello", {cli::flag("loud", {cli::longName("loud")}, "Say it loudly."), secret}));
}

const cli::FlagHandle loud{0};

// The last lines of every report of the command.
const std::string usageAndHint =
    "Usage: say-hello [--loud]\n  See 'say-hello --help' for more information.";

// GoogleTest builds a new fixture for each test, so a variable set in the environment by one test
// does not reach the next.
class EntryTest : public testing::Test {
protected:
    cli::Decision decide(const std::vector<std::string>& arguments,
                         const cli::Validation& validate = {}) {
        return cli::decideCommandLine(command, arguments, environment, terminal, validate);
    }
    cli::Outcome outcomeOf(const std::vector<std::string>& arguments,
                           const cli::Validation& validate = {}) {
        auto decision = decide(arguments, validate);
        // ASSERT cannot be used in a function that returns a value, so a line that would run the
        // command is recorded as a failure and a default outcome goes back.
        if (auto* outcome = std::get_if<cli::Outcome>(&decision)) return *outcome;
        ADD_FAILURE() << "the command would run for " << testing::PrintToString(arguments);
        return {};
    }
    // Makes the expected outcome from a completion answer. The tests using it check that a line is
    // routed to the right answer, not what the answer says.
    cli::Outcome settled(cli::CompletionAnswer answer) const {
        return cli::completionOutcome(std::move(answer), {&command});
    }
    // Comparing field by field makes a failure name the part that differs.
    static void expectSame(const cli::Outcome& actual, const cli::Outcome& expected) {
        EXPECT_EQ(actual.stream, expected.stream);
        EXPECT_EQ(actual.status, expected.status);
        EXPECT_EQ(actual.text, expected.text);
    }

    const cli::CommandDefinition command = sampleCommand();
    const cli::CommandPath path{&command};
    MapEnvironment environment;
    // The 100 is the width: help text that reaches column 48 stays on one line when COLUMNS is
    // unset.
    FixedTerminal terminal{WindowSize{100, 30}};
};

TEST_F(EntryTest, RunsWithTheParsedValuesWhenNothingElseEndsTheLine) {
    struct Case {
        std::vector<std::string> arguments;
        bool loud;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{"--loud"}, true},
        {{"--loud", "--"}, true},
        {{"--secret"}, false},
    };
    for (const auto& c : cases) {
        auto decision = decide(c.arguments);
        ASSERT_TRUE(std::holds_alternative<cli::ParsedValues>(decision))
            << testing::PrintToString(c.arguments);
        EXPECT_EQ(std::get<cli::ParsedValues>(decision).flag(loud), c.loud);
    }
}

TEST_F(EntryTest, HelpIsLaidOutForTheScreenWidthAtItsLevel) {
    // COLUMNS wins over the terminal; without it the terminal behind standard output decides.
    environment.set("COLUMNS", "40");
    expectSame(outcomeOf({"--help"}),
               cli::Outcome::cleanExit("USAGE: say-hello [--loud]\n\n"
                                       "OPTIONS:\n"
                                       "  --loud                  Say it loudly.\n"
                                       "  -h, --help              Show help\n"
                                       "                          information.\n"));
    expectSame(outcomeOf({"--help-hidden"}),
               cli::Outcome::cleanExit("USAGE: say-hello [--loud] [--secret]\n\n"
                                       "OPTIONS:\n"
                                       "  --loud                  Say it loudly.\n"
                                       "  --secret                Say it softly.\n"
                                       "  -h, --help              Show help\n"
                                       "                          information.\n"));
    environment.unset("COLUMNS");
    expectSame(outcomeOf({"-h"}),
               cli::Outcome::cleanExit("USAGE: say-hello [--loud]\n\n"
                                       "OPTIONS:\n"
                                       "  --loud                  Say it loudly.\n"
                                       "  -h, --help              Show help information.\n"));
    // The dump's own text is the dump tests' business; here it only has to be the answer.
    expectSame(outcomeOf({"--experimental-dump-help"}),
               cli::Outcome::cleanExit(*cli::renderDump(path)));
}

TEST_F(EntryTest, ErrorsBecomeTheReportOfTheirKind) {
    struct Case {
        std::vector<std::string> arguments;
        std::string errorLine;
    };
    const std::vector<Case> cases = {
        {{"---loud"}, "Error: Invalid option: ---loud"},
        {{"--loud", "---completion"}, "Error: Invalid option: ---completion"},
        {{"--loud=yes"},
         "Error: The option '--loud' does not take any value, but 'yes' was specified."},
        {{"-loud"}, "Error: Unknown option '-loud'. Did you mean '--loud'?"},
        {{"x", "y"}, "Error: 2 unexpected arguments: 'x', 'y'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        expectSame(outcomeOf(c.arguments),
                   cli::Outcome::usageError(c.errorLine + "\n" + usageAndHint));
    }
}

// The version text is the answer to --version where a command of the path has one, and the
// help screen lists the flag that gives it.
TEST_F(EntryTest, AVersionedCommandAnswersVersion) {
    cli::CommandDefinition versioned = command;
    versioned.version = "1.4.2";
    versioned.subcommands.push_back(cli::command("Shout"));
    versioned.subcommands.back().version = "0.1";
    versioned.defaultSubcommand = "shout";
    const auto outcome = [&](const std::vector<std::string>& arguments) {
        return std::get<cli::Outcome>(
            cli::decideCommandLine(versioned, arguments, environment, terminal));
    };
    expectSame(outcome({"--version"}), cli::Outcome::cleanExit("1.4.2"));
    expectSame(outcome({"--loud", "--version", "--bogus"}), cli::Outcome::cleanExit("1.4.2"));
    expectSame(outcome({"shout", "--version"}), cli::Outcome::cleanExit("0.1"));
    EXPECT_NE(outcome({"--help"}).text.find("  --version               Show the version.\n"),
              std::string::npos);
    // Without a version text it is an unknown option like any other.
    expectSame(outcomeOf({"--version"}),
               cli::Outcome::usageError("Error: Unknown option '--version'\n" + usageAndHint));
}

// A dump that cannot be written is a failure, never an empty success.
TEST_F(EntryTest, ADumpThatCannotBeWrittenIsReportedAsAFailure) {
    cli::CommandDefinition broken = command;
    broken.abstract = "Says hello \xff";
    const auto decision =
        cli::decideCommandLine(broken, {"--experimental-dump-help"}, environment, terminal);
    expectSame(std::get<cli::Outcome>(decision),
               {cli::Outcome::Stream::Err,
                "Error: the help dump cannot be written: a text of the command's definition is "
                "not valid UTF-8",
                1});
}

// A command with subcommands: help for the path that the line names, and the errors of a
// subcommand walk in the reports of their commands.
TEST_F(EntryTest, SubcommandsHaveTheirHelpAndTheirReports) {
    cli::CommandDefinition tool = cli::command("Tool");
    tool.subcommands.push_back(
        cli::command("Greet", {cli::flag("loud", {cli::longName("loud")}, "Say it loudly.")}));
    tool.subcommands.back().abstract = "Say hello.";
    tool = testing_support::wellFormed(std::move(tool));
    const cli::CommandPath greetPath{&tool, &tool.subcommands.front()};
    const auto outcome = [&](const std::vector<std::string>& arguments) {
        return std::get<cli::Outcome>(
            cli::decideCommandLine(tool, arguments, environment, terminal));
    };
    const std::string greetHelp =
        "OVERVIEW: Say hello.\n\nUSAGE: tool greet [--loud]\n\nOPTIONS:\n"
        "  --loud                  Say it loudly.\n"
        "  -h, --help              Show help information.\n";
    expectSame(outcome({"greet", "--help"}), cli::Outcome::cleanExit(greetHelp));
    expectSame(outcome({"help", "greet"}), cli::Outcome::cleanExit(greetHelp));
    expectSame(outcome({"greet", "--bogus"}),
               cli::Outcome::usageError("Error: Unknown option '--bogus'. Did you mean '--loud'?\n"
                                        "Usage: tool greet [--loud]\n"
                                        "  See 'tool greet --help' for more information."));
    expectSame(
        outcome({"help", "wave"}),
        cli::Outcome::usageError("Error: Command 'wave' is not a parent of the current command.\n"
                                 "Usage: tool help [<subcommands> ...]\n"));
    expectSame(outcome({}), cli::Outcome::usageError(
                                "Error: Missing required subcommand.\n\n" +
                                cli::renderHelpScreen({&tool}, cli::Visibility::Default, 100)));
    const auto decision = cli::decideCommandLine(tool, {"greet", "--loud"}, environment, terminal);
    ASSERT_TRUE(std::holds_alternative<cli::ParsedValues>(decision));
    const auto greet = std::get<cli::ParsedValues>(decision).subcommand({"greet"});
    ASSERT_TRUE(greet);
    EXPECT_TRUE(greet->flag(loud));
}

TEST_F(EntryTest, TheCompletionCallbackIsAnsweredOnlyAsTheFirstArgument) {
    // The callback receives the whole list, its own marker included, and the expected answer is
    // built from that same list and environment.
    const std::vector<std::string> callback = {"---completion", "--", "--loud"};
    expectSame(outcomeOf(callback),
               settled(cli::answerCompletionCallback(command, callback, environment)));
    // Anything else that the callback would see is left alone: no help, no splitting.
    const std::vector<std::string> odd = {"---completion", "--help", "---"};
    // "--help" would ask for the help screen on a normal line, so getting the callback's answer
    // shows that this check comes before the others.
    expectSame(outcomeOf(odd), settled(cli::answerCompletionCallback(command, odd, environment)));
}

TEST_F(EntryTest, ACompletionScriptRequestWinsOverEverythingAfterTheSplit) {
    environment.set("SHELL", "/bin/zsh");
    const std::vector<std::string> arguments = {
        "--loud=x", "--generate-completion-script", "bash", "--help", "--bogus", "extra"};
    expectSame(outcomeOf(arguments),
               settled(cli::answerCompletionScriptRequest(command, "bash", environment)));
    // An invalid option is still found first.
    expectSame(outcomeOf({"--generate-completion-script", "bash", "--=x"}),
               cli::Outcome::usageError("Error: Invalid option: --=x\n" + usageAndHint));
}

TEST_F(EntryTest, ValidationRunsOnlyOnACompleteLine) {
    int validations = 0;
    const cli::Validation refuseLoud =
        [&](const cli::ParsedValues& values) -> std::optional<cli::ParseError> {
        ++validations;
        if (values.flag(loud)) return cli::ValidationFailure{"Too loud."};
        return std::nullopt;
    };
    expectSame(outcomeOf({"--loud"}, refuseLoud),
               cli::Outcome::usageError("Error: Too loud.\n" + usageAndHint));
    EXPECT_EQ(validations, 1);
    outcomeOf({"--loud", "--help"}, refuseLoud);
    outcomeOf({"--loud", "--bogus"}, refuseLoud);
    EXPECT_EQ(validations, 1);
    EXPECT_TRUE(std::holds_alternative<cli::ParsedValues>(decide({"--secret"}, refuseLoud)));
}

TEST_F(EntryTest, AnErrorOnAnEmptyLineShowsTheHelpScreenAtTheScreenWidth) {
    const cli::Validation refuse = [](const cli::ParsedValues&) -> std::optional<cli::ParseError> {
        return cli::MissingRequiredSubcommand{};
    };
    environment.set("COLUMNS", "30");
    expectSame(outcomeOf({}, refuse),
               cli::Outcome::usageError("Error: Missing required subcommand.\n\n"
                                        "USAGE: say-hello [--loud]\n\n"
                                        "OPTIONS:\n"
                                        "  --loud                  Say\n"
                                        "                          it\n"
                                        "                          loudly.\n"
                                        "  -h, --help              Show\n"
                                        "                          help\n"
                                        "                          information.\n"));
    // The parser's own errors too, and only on an empty line.
    const cli::CommandDefinition greet =
        testing_support::wellFormed(cli::command("Greet", {cli::positional("name", "name")}));
    environment.set("COLUMNS", "100");
    const auto greeted = [&](const std::vector<std::string>& arguments) {
        return std::get<cli::Outcome>(
            cli::decideCommandLine(greet, arguments, environment, terminal));
    };
    expectSame(greeted({}), cli::Outcome::usageError("Error: Missing expected argument '<name>'\n\n"
                                                     "USAGE: greet <name>\n\n"
                                                     "ARGUMENTS:\n"
                                                     "  <name>\n\n"
                                                     "OPTIONS:\n"
                                                     "  -h, --help              Show help "
                                                     "information.\n"));
    expectSame(greeted({"--"}), cli::Outcome::usageError("Error: Missing expected argument "
                                                         "'<name>'\n"
                                                         "Help:  <name>\n"
                                                         "Usage: greet <name>\n"
                                                         "  See 'greet --help' for more "
                                                         "information."));
}

TEST(ExitStep, WritesTheTextAndOneLineFeedOnTheOutcomesStream) {
    struct Case {
        cli::Outcome outcome;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {cli::Outcome::cleanExit("help\n"), "help\n\n", ""},
        {cli::Outcome::usageError("Error: x\nUsage: y"), "", "Error: x\nUsage: y\n"},
        {cli::Outcome::cleanExit(""), "", ""},
        {cli::Outcome::usageError(""), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome.text);
        FakeConsole console;
        cli::writeOutcome(c.outcome, console);
        EXPECT_EQ(console.out, c.out);
        EXPECT_EQ(console.err, c.err);
    }
}

TEST(ExitStep, AFailedWriteOfStandardOutputIsReportedUnlessTheReaderHasGone) {
    using enum cli::OutputState::State;
    const std::string full = "Error: failed to write to standard output: No space left on device\n";
    struct Case {
        const char* name;
        cli::Outcome outcome;
        cli::OutputState::State state;  // how standard output ended
        int failure;                    // errno of a failure to write it
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"written", cli::Outcome::cleanExit("help"), Delivered, 0, 0, ""},
        {"full", cli::Outcome::cleanExit("help"), Failed, ENOSPC, 74, full},
        {"the run's own output", cli::Outcome::commandRan(0), Failed, ENOSPC, 74, full},
        {"the run's error", cli::Outcome::commandRan(1), Failed, EIO, 74,
         "Error: failed to write to standard output: Input/output error\n"},
        {"a usage error", cli::Outcome::usageError("Error: x"), Failed, ENOSPC, 74,
         "Error: x\n" + full},
        {"the reader has gone", cli::Outcome::cleanExit("help"), ReaderGone, 0, 0, ""},
        {"the reader has gone after a run", cli::Outcome::commandRan(1), ReaderGone, 0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsole console;
        console.state = {c.state, c.failure};
        EXPECT_EQ(cli::finishWith(c.outcome, console), c.status);
        EXPECT_EQ(console.err, c.err);
        EXPECT_EQ(console.closes, 1);
    }
}

// EXPECT_EXIT runs the statement in a child process, so the test program survives the exit. Its
// pattern is matched against standard error only, which is why the clean exit, whose text goes to
// standard output, expects nothing.
TEST(ExitStepDeathTest, EndsTheProcessWithTheOutcomesStatus) {
    platform::SystemConsole console;
    EXPECT_EXIT(cli::exitWith(cli::Outcome::usageError("Error: bad"), console),
                testing::ExitedWithCode(64), "^Error: bad\n$");
    EXPECT_EXIT(cli::exitWith(cli::Outcome::cleanExit("fine"), console), testing::ExitedWithCode(0),
                "^$");
}

TEST(MainEntryDeathTest, DropsTheProgramNameAndEndsWithTheStatusOfTheRun) {
    const cli::CommandDefinition command = sampleCommand();
    platform::SystemConsole console;
    const MapEnvironment environment;
    const FixedTerminal terminal;
    const char* argv[] = {"/some/other-name", "--loud", nullptr};
    EXPECT_EXIT(cli::mainEntry(command, 2, argv, {console, environment, terminal},
                               [&](const cli::ParsedValues& values) {
                                   console.writeErr(values.flag(loud) ? "loud" : "quiet");
                                   return 3;
                               }),
                testing::ExitedWithCode(3), "^loud$");

    EXPECT_EQ(cli::argumentsOf(1, argv), std::vector<std::string>{});
    EXPECT_EQ(cli::argumentsOf(0, nullptr), std::vector<std::string>{});
}

// The run's status goes through the exit step like every other end: standard output that did
// not take the run's output turns it into the output error.
TEST(MainEntryDeathTest, TheRunsEndGoesThroughTheExitStep) {
    const cli::CommandDefinition command = sampleCommand();
    FakeConsole console;
    console.state = {cli::OutputState::State::Failed, ENOSPC};
    const MapEnvironment environment;
    const FixedTerminal terminal;
    const char* argv[] = {"say-hello", nullptr};
    EXPECT_EXIT(cli::mainEntry(command, 1, argv, {console, environment, terminal},
                               [](const cli::ParsedValues&) { return 0; }),
                testing::ExitedWithCode(74), "");
}

TEST(MainEntryDeathTest, EndsThroughTheExitStepWithoutRunning) {
    const cli::CommandDefinition command = sampleCommand();
    platform::SystemConsole console;
    const MapEnvironment environment;
    const FixedTerminal terminal;
    const char* argv[] = {"say-hello", "--loud=1", nullptr};
    // The flag given a value ends the line with a usage error. Should the run be reached after
    // all, abort would end the child by a signal, which ExitedWithCode does not accept.
    EXPECT_EXIT(cli::mainEntry(command, 2, argv, {console, environment, terminal},
                               [](const cli::ParsedValues&) -> int { std::abort(); }),
                testing::ExitedWithCode(64), "does not take any value");
}

}  // namespace
