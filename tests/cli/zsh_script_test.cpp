/*
 * Fills in by hand the description of a command with two flags and a help subcommand, generates
 * the zsh completion script from it and compares that with a stored golden text. The description
 * is plain data, so no command definition takes part. A change in the generated script or in the
 * values set here shows up as a difference from the stored text.
 */
#include "cli/zsh_script.h"

#include <gtest/gtest.h>

#include "cli/description.h"
#include "support/golden.h"

namespace {

using cli::ArgumentDescription;
using cli::ArgumentKind;
using cli::CommandDescription;
using cli::ToolDescription;

ArgumentDescription flagDescription(std::vector<cli::Name> names, std::string abstract,
                                    bool shouldDisplay = true) {
    ArgumentDescription argument;
    argument.kind = ArgumentKind::Flag;
    argument.isOptional = true;
    argument.names = std::move(names);
    // The first name that is not short is preferred; -h with --help gives help.
    for (const auto& name : argument.names) {
        if (name.kind != cli::NameKind::Short) {
            argument.preferredName = name;
            break;
        }
    }
    // Falls back to the first name when all are short, so the list must not be empty.
    if (!argument.preferredName) argument.preferredName = argument.names.front();
    argument.valueName = argument.preferredName->name;
    argument.abstract = std::move(abstract);
    argument.shouldDisplay = shouldDisplay;
    return argument;
}

ToolDescription tovalineDescription() {
    ToolDescription tool;
    // A reference into tool, so what is added to root is part of the returned value.
    CommandDescription& root = tool.command;
    root.commandName = "tovaline";
    root.arguments.push_back(
        flagDescription({cli::longName("force")}, "Skip the daily run check and run regardless."));
    root.arguments.push_back(
        flagDescription({cli::shortName('h'), cli::longName("help")}, "Show help information."));
    CommandDescription help;
    help.superCommands = {"tovaline"};
    help.commandName = "help";
    help.abstract = "Show subcommand help information.";
    ArgumentDescription subcommands;
    subcommands.kind = ArgumentKind::Positional;
    subcommands.isOptional = true;
    subcommands.isRepeating = true;
    subcommands.valueName = "subcommands";
    help.arguments.push_back(subcommands);
    help.arguments.push_back(flagDescription(
        {cli::shortName('h'), cli::longName("help"), cli::singleDashName("help")}, "", false));
    // Adds a copy, so help has to be complete by now.
    root.subcommands.push_back(help);
    return tool;
}

TEST(ZshScript, TovalineScriptIsTheListedOne) {
    testing_support::expectGolden("tovaline/completion.zsh",
                                  cli::generateZshScript(tovalineDescription()));
}

}  // namespace
