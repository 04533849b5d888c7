#include "cli/definition_check.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/entry.h"
#include "platform/console.h"
#include "support/builders.h"
#include "support/declaration_invariants.h"
#include "support/fixed_terminal.h"
#include "support/map_environment.h"
#include "support/sample_command.h"

namespace {

using cli::command;
using cli::DefinitionProblem;
using cli::flag;
using cli::longName;
using cli::option;
using cli::shortName;

// Turns the checker's problems into their messages, in the order reported, so a test can compare a
// whole result at once. An empty vector means the definition has no problem.
std::vector<std::string> described(const cli::CommandDefinition& root) {
    std::vector<std::string> lines;
    for (const DefinitionProblem& problem : cli::checkDefinition(root)) {
        lines.push_back(cli::describeProblem(problem));
    }
    return lines;
}

TEST(DefinitionCheck, TheTestsOwnDefinitionsAreWellFormed) {
    testing_support::expectWellFormed(testing_support::oneFlagCommand());
    testing_support::expectWellFormed(testing_support::sampleCommand());
}

TEST(DefinitionCheck, ANameAnswersToOneDefinitionBuiltInRequestsIncluded) {
    // The command is built as "Tool" but its messages say 'tool', so the expected texts below use
    // the lower-case form.
    const auto tool = [](std::vector<cli::ArgumentDefinition> arguments) {
        return command("Tool", std::move(arguments));
    };
    cli::CommandDefinition versioned = tool({flag("version", {longName("version")})});
    versioned.version = "1.0";
    cli::CommandDefinition ownHelp = tool({flag("info", {longName("info")})});
    // Setting the help names replaces the default ones, so --info becomes the built-in request and
    // collides with the command's own flag.
    ownHelp.helpNames = std::vector<cli::Name>{longName("info")};
    // An empty list of help names differs from leaving the field alone: it removes the help flag,
    // which leaves -h and --help free for the command itself.
    cli::CommandDefinition noHelp = tool({flag("help", {shortName('h'), longName("help")})});
    noHelp.helpNames = std::vector<cli::Name>{};
    cli::CommandDefinition unversioned = tool({flag("version", {longName("version")})});

    struct Case {
        const char* what;
        cli::CommandDefinition definition;
        std::vector<std::string> problems;
    };
    // Each expected list is complete, so a row also proves what is not reported. In the first row
    // -a occurs once and --all twice, which gives one problem, for --all.
    const std::vector<Case> cases = {
        {"two of its own",
         tool({flag("a", {longName("all")}), flag("b", {shortName('a'), longName("all")})}),
         {"The command 'tool' has two definitions named '--all'"}},
        {"the help flag",
         tool({option("host", {shortName('h')}, "host")}),
         {"The command 'tool' has two definitions named '-h'"}},
        {"the hidden help",
         tool({flag("x", {longName("help-hidden")})}),
         {"The command 'tool' has two definitions named '--help-hidden'"}},
        {"the dump",
         tool({flag("x", {longName("experimental-dump-help")})}),
         {"The command 'tool' has two definitions named '--experimental-dump-help'"}},
        {"the completion-script request",
         tool({flag("x", {longName("generate-completion-script")})}),
         {"The command 'tool' has two definitions named '--generate-completion-script'"}},
        {"the version flag",
         versioned,
         {"The command 'tool' has two definitions named '--version'"}},
        {"help names of its own",
         ownHelp,
         {"The command 'tool' has two definitions named '--info'"}},
        // Without a help flag or a version text there is no built-in of that name.
        {"no help names", noHelp, {}},
        {"no version", unversioned, {}},
        // Single-dash and double-dash forms are different names.
        {"-all and --all",
         tool({flag("a", {cli::singleDashName("all")}), flag("b", {longName("all")})}),
         {}},
    };
    for (const Case& c : cases) {
        // Adds the row's label to a failure message, since the expectation is the same line for
        // all rows.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(described(c.definition), c.problems);
    }
}

TEST(DefinitionCheck, EveryCommandOfTheTreeIsCheckedWithTheNamesInForceThere) {
    cli::CommandDefinition root = command("Tool", {flag("x", {longName("x")})});
    root.version = "2.0";
    // Below the root the completion-script request is no built-in, but the version flag of a
    // command above still is.
    cli::CommandDefinition add = command(
        "Add",
        {flag("s", {longName("generate-completion-script")}), flag("v", {longName("version")})});
    cli::CommandDefinition remote = command("Remote");
    remote.subcommands.push_back(add);
    cli::SubcommandGroup group;
    group.title = "Other";
    group.subcommands.push_back(
        command("Clean", {flag("x", {longName("x")}), flag("y", {longName("x")})}));
    root.subcommands.push_back(remote);
    root.groups.push_back(group);

    const std::vector<DefinitionProblem> problems = cli::checkDefinition(root);
    ASSERT_EQ(problems.size(), 2u) << testing::PrintToString(described(root));
    EXPECT_EQ(problems[0].commandPath, (std::vector<std::string>{"tool", "remote", "add"}));
    EXPECT_EQ(problems[0].name, "--version");
    EXPECT_EQ(problems[1].commandPath, (std::vector<std::string>{"tool", "clean"}));
    EXPECT_EQ(cli::describeProblem(problems[1]),
              "The command 'tool clean' has two definitions named '--x'");
}

TEST(DefinitionCheck, SubcommandsAnswerToOneWordEachAndTheDefaultIsOneOfThem) {
    cli::CommandDefinition tool = command("Tool");
    cli::CommandDefinition sync = command("Sync");
    sync.aliases = {"s"};
    cli::CommandDefinition status = command("Status");
    status.aliases = {"st"};
    tool.subcommands = {sync, status};
    tool.groups.push_back({"More", {command("Prune")}});
    tool.defaultSubcommand = "st";
    EXPECT_EQ(described(tool), std::vector<std::string>{});

    tool.subcommands[1].aliases.push_back("s");
    tool.groups[0].subcommands.push_back(command("Sync"));
    tool.defaultSubcommand = "stat";
    EXPECT_EQ(described(tool),
              (std::vector<std::string>{"The command 'tool' has two subcommands named 's'",
                                        "The command 'tool' has two subcommands named 'sync'",
                                        "The command 'tool' has no subcommand 'stat' to be its "
                                        "default"}));
}

// Debug builds check the definition at the start of the main entry and stop at a fault; release
// builds do not look, so that a start costs nothing more.
TEST(DefinitionCheckDeathTest, OnlyADebugBuildStopsAtAFaultyDefinitionAtTheStart) {
    const cli::CommandDefinition tool = command("Tool", {option("host", {shortName('h')}, "host")});
    platform::SystemConsole console;
    const testing_support::MapEnvironment environment;
    const testing_support::FixedTerminal terminal;
    // The count passed below is 3 and leaves out the closing null pointer, as for the argv of
    // main.
    const char* argv[] = {"tool", "-h", "example.org", nullptr};
    // Wrapped in a lambda so that the call runs only inside the death test's child process; run
    // directly, it would end the test program.
    const auto start = [&] {
        cli::mainEntry(tool, 3, argv, {console, environment, terminal},
                       [](const cli::ParsedValues&) { return 5; });
    };
#ifndef NDEBUG
    // The anchors require standard error to hold this message and nothing else.
    EXPECT_DEATH(start(), "^Error: The command 'tool' has two definitions named '-h'\n$");
#else
    // Status 5 comes from the handler, so reaching it shows that -h was read as the host option
    // with its value, not as a request for help. Standard error must stay empty.
    EXPECT_EXIT(start(), testing::ExitedWithCode(5), "^$");
#endif
}

}  // namespace
