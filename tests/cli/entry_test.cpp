#include "cli/entry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/completion/callback.h"
#include "cli/completion/script_request.h"
#include "cli/dump.h"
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
        testing_support::flag("secret", {cli::longName("secret")}, "Say it softly.");
    secret.visibility = cli::Visibility::Hidden;
    return testing_support::wellFormed(testing_support::command(
        "SayHello",
        {testing_support::flag("loud", {cli::longName("loud")}, "Say it loudly."), secret}));
}

// The last lines of every report of the command.
const std::string usageAndHint =
    "Usage: say-hello [--loud]\n  See 'say-hello --help' for more information.";

class EntryTest : public testing::Test {
protected:
    cli::Decision decide(const std::vector<std::string>& arguments,
                         const cli::Validation& validate = {}) {
        return cli::decideCommandLine(command, arguments, environment, terminal, validate);
    }
    cli::Outcome outcomeOf(const std::vector<std::string>& arguments,
                           const cli::Validation& validate = {}) {
        auto decision = decide(arguments, validate);
        if (auto* outcome = std::get_if<cli::Outcome>(&decision)) return *outcome;
        ADD_FAILURE() << "the command would run for " << testing::PrintToString(arguments);
        return {};
    }
    cli::Outcome settled(cli::CompletionAnswer answer) const {
        return cli::completionOutcome(std::move(answer), {&command});
    }
    static void expectSame(const cli::Outcome& actual, const cli::Outcome& expected) {
        EXPECT_EQ(actual.stream, expected.stream);
        EXPECT_EQ(actual.status, expected.status);
        EXPECT_EQ(actual.text, expected.text);
    }

    const cli::CommandDefinition command = sampleCommand();
    const cli::CommandPath path{&command};
    MapEnvironment environment;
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
        EXPECT_EQ(std::get<cli::ParsedValues>(decision).has("loud"), c.loud);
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
               cli::Outcome::cleanExit(cli::renderDump(path)));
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

TEST_F(EntryTest, TheCompletionCallbackIsAnsweredOnlyAsTheFirstArgument) {
    const std::vector<std::string> callback = {"---completion", "--", "--loud"};
    expectSame(outcomeOf(callback),
               settled(cli::answerCompletionCallback(command, callback, environment)));
    // Anything else that the callback would see is left alone: no help, no splitting.
    const std::vector<std::string> odd = {"---completion", "--help", "---"};
    expectSame(outcomeOf(odd), settled(cli::answerCompletionCallback(command, odd, environment)));
}

TEST_F(EntryTest, ACompletionScriptRequestWinsOverEverythingAfterTheSplit) {
    environment.set("SHELL", "/bin/zsh");
    const std::vector<std::string> arguments = {
        "--loud=x", "--generate-completion-script", "bash", "--help", "--bogus", "extra"};
    auto elements = std::get<std::vector<cli::Element>>(cli::splitArguments(arguments));
    auto expected = cli::answerCompletionScriptRequest(command, elements, environment);
    ASSERT_TRUE(expected.has_value());
    expectSame(outcomeOf(arguments), settled(*expected));
    // An invalid option is still found first.
    expectSame(outcomeOf({"--generate-completion-script", "bash", "--=x"}),
               cli::Outcome::usageError("Error: Invalid option: --=x\n" + usageAndHint));
}

TEST_F(EntryTest, ValidationRunsOnlyOnACompleteLine) {
    int validations = 0;
    const cli::Validation refuseLoud =
        [&](const cli::ParsedValues& values) -> std::optional<cli::ParseError> {
        ++validations;
        if (values.has("loud")) return cli::ValidationFailure{"Too loud."};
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
    const cli::CommandDefinition greet = testing_support::wellFormed(
        testing_support::command("Greet", {testing_support::positional("name", "name")}));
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
        {"the run's own output", cli::Outcome::ended(0), Failed, ENOSPC, 74, full},
        {"the run's error", cli::Outcome::ended(1), Failed, EIO, 74,
         "Error: failed to write to standard output: Input/output error\n"},
        {"a usage error", cli::Outcome::usageError("Error: x"), Failed, ENOSPC, 74,
         "Error: x\n" + full},
        {"the reader has gone", cli::Outcome::cleanExit("help"), ReaderGone, 0, 0, ""},
        {"the reader has gone after a run", cli::Outcome::ended(1), ReaderGone, 0, 1, ""},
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
                                   console.writeErr(values.has("loud") ? "loud" : "quiet");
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
    EXPECT_EXIT(cli::mainEntry(command, 2, argv, {console, environment, terminal},
                               [](const cli::ParsedValues&) -> int { std::abort(); }),
                testing::ExitedWithCode(64), "does not take any value");
}

}  // namespace
