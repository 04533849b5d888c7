#include "cli/description.h"

#include <gtest/gtest.h>

#include "cli/model.h"
#include "support/builders.h"
#include "support/sample_command.h"

namespace cli {
namespace {

using testing_support::oneFlagCommand;
using testing_support::sampleCommand;

// Reduces a command list to its names, so that one comparison checks count, order and spelling and
// a failure prints both lists whole.
std::vector<std::string> namesOf(const std::vector<CommandDescription>& commands) {
    std::vector<std::string> names;
    for (const auto& command : commands) names.push_back(command.commandName);
    return names;
}

std::vector<std::string> valueNamesOf(const std::vector<ArgumentDescription>& arguments) {
    std::vector<std::string> names;
    for (const auto& argument : arguments) names.push_back(argument.valueName);
    return names;
}

// The written form includes the dashes, so "-help" and "--help" stay different in the comparison.
std::vector<std::string> writtenNames(const ArgumentDescription& argument) {
    std::vector<std::string> names;
    for (const auto& name : argument.names) names.push_back(name.written());
    return names;
}

TEST(Description, OneFlagCommandHasItsFlagTheHelpFlagAndTheAppendedHelpCommand) {
    const CommandDefinition sweep = oneFlagCommand();
    const ToolDescription tool = describeTool({&sweep});

    EXPECT_EQ(tool.serializationVersion, 0);
    const CommandDescription& root = tool.command;
    EXPECT_EQ(root.commandName, "sweep");
    EXPECT_TRUE(root.shouldDisplay);
    EXPECT_TRUE(root.superCommands.empty());
    EXPECT_EQ(root.abstract, "");
    EXPECT_EQ(root.defaultSubcommand, "");

    ASSERT_EQ(valueNamesOf(root.arguments), (std::vector<std::string>{"force", "help"}));
    ArgumentDescription force;
    force.kind = ArgumentKind::Flag;
    force.isOptional = true;
    force.names = {longName("force")};
    force.preferredName = longName("force");
    force.valueName = "force";
    force.abstract = "Kill any stuck job first and run unattended.";
    EXPECT_EQ(root.arguments[0], force);

    ArgumentDescription help;
    help.kind = ArgumentKind::Flag;
    help.isOptional = true;
    help.names = {shortName('h'), longName("help")};
    help.preferredName = longName("help");
    help.valueName = "help";
    help.abstract = "Show help information.";
    EXPECT_EQ(root.arguments[1], help);

    ASSERT_EQ(namesOf(root.subcommands), std::vector<std::string>{"help"});
    const CommandDescription& helpCommand = root.subcommands[0];
    EXPECT_EQ(helpCommand.commandName, "help");
    EXPECT_EQ(helpCommand.abstract, "Show subcommand help information.");
    EXPECT_EQ(helpCommand.superCommands, std::vector<std::string>{"sweep"});
    EXPECT_TRUE(helpCommand.shouldDisplay);
    EXPECT_TRUE(helpCommand.subcommands.empty());
    // The help command sets no help names of its own, so it has no help flag.
    ASSERT_EQ(valueNamesOf(helpCommand.arguments),
              (std::vector<std::string>{"subcommands", "help"}));

    ArgumentDescription subcommands;
    subcommands.kind = ArgumentKind::Positional;
    subcommands.isOptional = true;
    subcommands.isRepeating = true;
    subcommands.valueName = "subcommands";
    EXPECT_EQ(helpCommand.arguments[0], subcommands);

    ArgumentDescription privateHelp;
    privateHelp.kind = ArgumentKind::Flag;
    privateHelp.shouldDisplay = false;
    privateHelp.isOptional = true;
    privateHelp.names = {shortName('h'), longName("help"), singleDashName("help")};
    privateHelp.preferredName = longName("help");
    privateHelp.valueName = "help";
    EXPECT_EQ(helpCommand.arguments[1], privateHelp);
}

// One definition, described alone: the rules that turn a definition into its description.
ArgumentDescription describeAlone(const ArgumentDefinition& argument) {
    // The explicitly empty list of help names keeps the help flag out. With that flag present the
    // command would describe two arguments and the count below would fail.
    CommandDefinition command;
    command.typeName = "Probe";
    command.helpNames = std::vector<Name>{};
    command.arguments.push_back(argument);
    const ToolDescription tool = describeTool({&command});
    // EXPECT instead of ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one. The next line must then handle the empty list itself,
    // and a default description goes back to the caller.
    EXPECT_EQ(tool.command.arguments.size(), 1u);
    return tool.command.arguments.empty() ? ArgumentDescription{} : tool.command.arguments[0];
}

TEST(Description, PreferredAndValueNames) {
    struct Case {
        std::string what;
        ArgumentDefinition argument;
        std::optional<Name> preferred;
        std::string valueName;
    };
    ArgumentDefinition withValueName = cli::option("probe", {longName("output")}, "");
    withValueName.valueName = "path";
    ArgumentDefinition positional = cli::positional("sourceFiles", "");
    ArgumentDefinition keyless = cli::positional("", "");
    ArgumentDefinition acronym = cli::positional("XMLReader", "");
    const std::vector<Case> cases = {
        {"the set value name wins", withValueName, longName("output"), "path"},
        {"a long name after a short one is preferred",
         cli::option("probe", {shortName('o'), longName("out")}, ""), longName("out"), "out"},
        {"a single-dash long name counts as long",
         cli::flag("probe", {shortName('l'), singleDashName("level")}), singleDashName("level"),
         "level"},
        {"all short: the first name", cli::flag("probe", {shortName('v'), shortName('V')}),
         shortName('v'), "v"},
        {"no name: the key, split into words", positional, std::nullopt, "source-files"},
        {"the key follows the command name rule", acronym, std::nullopt, "xml-reader"},
        {"neither name nor key", keyless, std::nullopt, "value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ArgumentDescription description = describeAlone(c.argument);
        EXPECT_EQ(description.preferredName, c.preferred);
        EXPECT_EQ(description.valueName, c.valueName);
    }
}

TEST(Description, DefaultsDiscussionsAndValues) {
    ArgumentDefinition flagOn = cli::flag("probe", {longName("color")});
    flagOn.defaultValue = "true";
    flagOn.optional = false;
    ArgumentDefinition flagOff = cli::flag("probe", {longName("color")});
    flagOff.defaultValue = "false";
    ArgumentDefinition option = cli::option("probe", {longName("jobs")}, "");
    option.defaultValue = "4";
    ArgumentDefinition emptyDefault = cli::option("probe", {longName("name")}, "");
    emptyDefault.defaultValue = "";
    ArgumentDefinition listWithDefault = cli::positional("files", "");
    listWithDefault.optional = false;
    listWithDefault.repeating = true;
    listWithDefault.defaultValue = "a.txt, b.txt";

    EXPECT_EQ(describeAlone(flagOn).defaultValue, "true");
    EXPECT_TRUE(describeAlone(flagOn).isOptional) << "a flag with a default may be left out";
    EXPECT_EQ(describeAlone(flagOff).defaultValue, "");
    EXPECT_EQ(describeAlone(option).defaultValue, "4");
    EXPECT_EQ(describeAlone(emptyDefault).defaultValue, "");
    EXPECT_EQ(describeAlone(listWithDefault).defaultValue, "a.txt, b.txt");
    EXPECT_TRUE(describeAlone(listWithDefault).isOptional);
    EXPECT_TRUE(describeAlone(listWithDefault).isRepeating);

    ArgumentDefinition staticText = cli::option("probe", {longName("mode")}, "");
    staticText.discussion = Discussion::staticText("Longer words.");
    ArgumentDefinition valueList = cli::option("probe", {longName("mode")}, "");
    valueList.allowedValues = {"fast", "slow"};
    valueList.discussion = Discussion::valueList({{"fast", "Quick."}, {"slow", ""}}, "Modes:");

    EXPECT_EQ(describeAlone(staticText).discussion, "Longer words.");
    EXPECT_TRUE(describeAlone(staticText).allValueDescriptions.empty());
    const ArgumentDescription listed = describeAlone(valueList);
    EXPECT_EQ(listed.discussion, "Modes:");
    EXPECT_EQ(listed.allValues, (std::vector<std::string>{"fast", "slow"}));
    EXPECT_EQ(listed.allValueDescriptions,
              (std::map<std::string, std::string>{{"fast", "Quick."}, {"slow", ""}}));
}

TEST(Description, CompletionKindsKeepTheirPayloadsOnly) {
    struct Case {
        CompletionKind completion;
        std::optional<CompletionDescription> expected;
    };
    using Kind = CompletionKind::Kind;
    auto routine = [](const std::vector<std::string>&, std::int64_t, const std::string&) {
        return std::vector<std::string>{};
    };
    const std::vector<Case> cases = {
        {CompletionKind{}, std::nullopt},
        {CompletionKind::list({"a", "b"}), CompletionDescription{Kind::List, {"a", "b"}, ""}},
        {CompletionKind::file(), CompletionDescription{Kind::File, {}, ""}},
        {CompletionKind::file({"md"}), CompletionDescription{Kind::File, {"md"}, ""}},
        {CompletionKind::directory(), CompletionDescription{Kind::Directory, {}, ""}},
        {CompletionKind::shellCommand("ls"), CompletionDescription{Kind::ShellCommand, {}, "ls"}},
        {CompletionKind::customRoutine(routine), CompletionDescription{Kind::Custom, {}, ""}},
        {CompletionKind::customAsyncRoutine(routine),
         CompletionDescription{Kind::CustomAsync, {}, ""}},
        {CompletionKind::customDeprecatedRoutine(
             [](const std::vector<std::string>&) { return std::vector<std::string>{}; }),
         CompletionDescription{Kind::CustomDeprecated, {}, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.completion.kind)));
        ArgumentDefinition argument = cli::option("probe", {longName("probe")}, "");
        argument.completion = c.completion;
        EXPECT_EQ(describeAlone(argument).completionKind, c.expected);
    }
}

TEST(Description, NamedDefinitionsWithoutNamesAreLeftOut) {
    CommandDefinition command;
    command.typeName = "Probe";
    command.helpNames = std::vector<Name>{};
    command.arguments.push_back(cli::flag("internal", {}));
    command.arguments.push_back(cli::positional("file", ""));
    const ToolDescription tool = describeTool({&command});
    ASSERT_EQ(tool.command.arguments.size(), 1u);
    EXPECT_EQ(tool.command.arguments[0].kind, ArgumentKind::Positional);
}

TEST(Description, SampleCommandTreeKeepsOrderVisibilityAndPaths) {
    const CommandDefinition sample = sampleCommand();
    const ToolDescription tool = describeTool({&sample});
    const CommandDescription& root = tool.command;

    // Ungrouped subcommands, then the groups' ones, then the built-in help command; the hidden
    // one is listed with shouldDisplay false.
    EXPECT_EQ(namesOf(root.subcommands),
              (std::vector<std::string>{"build", "remote", "internal", "clean", "help"}));
    EXPECT_FALSE(root.subcommands[2].shouldDisplay);

    // Every definition at every visibility, in declared order, then version and help flags.
    std::vector<std::string> preferred;
    for (const auto& argument : root.arguments) {
        preferred.push_back(argument.preferredName ? argument.preferredName->written()
                                                   : "<" + argument.valueName + ">");
    }
    EXPECT_EQ(preferred,
              (std::vector<std::string>{"--color", "--input", "--output", "--dir", "--branch",
                                        "--name", "--remote", "--legacy", "--include", "-v",
                                        "-level", "--dry-run", "--debug", "--secret", "--jobs",
                                        "<mode>", "<file>", "--version", "--help"}));
    EXPECT_FALSE(root.arguments[12].shouldDisplay) << "hidden";
    EXPECT_FALSE(root.arguments[13].shouldDisplay) << "private";
    EXPECT_EQ(root.arguments[14].sectionTitle, "Advanced");

    const CommandDescription& remote = root.subcommands[1];
    EXPECT_EQ(remote.defaultSubcommand, "add");
    EXPECT_EQ(remote.discussion, "Remotes live in the tool's state file.");
    EXPECT_EQ(namesOf(remote.subcommands), (std::vector<std::string>{"add", "remove-all"}));
    EXPECT_EQ(remote.subcommands[0].superCommands,
              (std::vector<std::string>{"sample-tool", "remote"}));
    // The version flag comes from the root; remove-all sets no help names, so has no help flag.
    const CommandDescription& removeAll = remote.subcommands[1];
    ASSERT_EQ(valueNamesOf(removeAll.arguments), (std::vector<std::string>{"force", "version"}));
    EXPECT_EQ(writtenNames(removeAll.arguments[1]), std::vector<std::string>{"--version"});
    EXPECT_EQ(removeAll.arguments[1].abstract, "Show the version.");

    // Only the top command gets the help command appended.
    EXPECT_TRUE(remote.subcommands[0].subcommands.empty());

    // Help names are listed in descending order of their written forms.
    const CommandDescription& build = root.subcommands[0];
    EXPECT_EQ(writtenNames(build.arguments.back()),
              (std::vector<std::string>{"-help", "-h", "--help"}));
    EXPECT_EQ(build.arguments.back().preferredName, singleDashName("help"));

    // The appended help command of a versioned tool still has the version flag.
    const CommandDescription& help = root.subcommands.back();
    ASSERT_EQ(valueNamesOf(help.arguments),
              (std::vector<std::string>{"subcommands", "help", "version"}));
    EXPECT_EQ(writtenNames(help.arguments[2]), std::vector<std::string>{"--version"});
}

TEST(Description, SubcommandPathsStartWithTheSuperCommandName) {
    CommandDefinition root = oneFlagCommand();
    root.superCommandName = "brew";
    CommandDefinition sub;
    sub.typeName = "CheckNow";
    root.subcommands.push_back(sub);

    const ToolDescription tool = describeTool({&root});
    EXPECT_TRUE(tool.command.superCommands.empty()) << "the root itself has no path above it";
    ASSERT_EQ(namesOf(tool.command.subcommands), (std::vector<std::string>{"check-now", "help"}));
    EXPECT_EQ(tool.command.subcommands[0].superCommands,
              (std::vector<std::string>{"brew", "sweep"}));
    EXPECT_EQ(tool.command.subcommands[1].superCommands,
              (std::vector<std::string>{"brew", "sweep"}));

    // Described from a subcommand's path, the path above it comes along.
    const CommandPath path{&root, &root.subcommands[0]};
    const ToolDescription fromSub = describeTool(path);
    EXPECT_EQ(fromSub.command.commandName, "check-now");
    EXPECT_EQ(fromSub.command.superCommands, (std::vector<std::string>{"brew", "sweep"}));
    ASSERT_EQ(namesOf(fromSub.command.subcommands), std::vector<std::string>{"help"});
    EXPECT_EQ(fromSub.command.subcommands[0].superCommands,
              (std::vector<std::string>{"brew", "sweep", "check-now"}));
}

}  // namespace
}  // namespace cli
