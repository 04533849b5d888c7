#pragma once

// The tests' own small command, and their way to write command descriptions by hand: small
// builders for the common shapes, each field set afterwards where a test needs more. Definitions
// are written with the library's own (cli/declaration.h). Header-only, so that the sample-tool
// program and the fuzz targets that share the sample command need nothing more.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/declaration.h"
#include "cli/description.h"
#include "cli/model.h"

namespace testing_support {

// The smallest command of the tests' own: `sweep`, with one flag and nothing else. The library's
// tests use it where a richer command would hide what they look at; a program's own texts are
// tested from its own definition.
inline cli::CommandDefinition oneFlagCommand() {
    return cli::command("Sweep", {cli::flag("force", {cli::longName("force")},
                                            "Kill any stuck job first and run unattended.")});
}

// ---------------------------------------------------------------------------------------------
// Descriptions, as the script generators read them: built by hand, so that a generator is
// tested on exactly the input it is given.

namespace described {

inline cli::ArgumentDescription flag(std::vector<cli::Name> names, std::string abstract = {}) {
    cli::ArgumentDescription argument;
    argument.kind = cli::ArgumentKind::Flag;
    argument.isOptional = true;
    for (const cli::Name& name : names) {
        if (name.kind != cli::NameKind::Short) {
            argument.preferredName = name;
            break;
        }
    }
    if (!argument.preferredName && !names.empty()) argument.preferredName = names.front();
    argument.names = std::move(names);
    argument.abstract = std::move(abstract);
    return argument;
}

inline cli::ArgumentDescription option(std::vector<cli::Name> names, std::string abstract = {},
                                       std::optional<cli::CompletionDescription> completion = {},
                                       std::string valueName = {}) {
    cli::ArgumentDescription argument = flag(std::move(names), std::move(abstract));
    argument.kind = cli::ArgumentKind::Option;
    argument.completionKind = std::move(completion);
    argument.valueName = std::move(valueName);
    return argument;
}

inline cli::ArgumentDescription positional(
    std::string valueName = {}, std::optional<cli::CompletionDescription> completion = {}) {
    cli::ArgumentDescription argument;
    argument.kind = cli::ArgumentKind::Positional;
    argument.valueName = std::move(valueName);
    argument.completionKind = std::move(completion);
    return argument;
}

inline cli::CompletionDescription completion(cli::CompletionKind::Kind kind,
                                             std::vector<std::string> values = {},
                                             std::string command = {}) {
    return {kind, std::move(values), std::move(command)};
}

inline cli::ArgumentDescription hidden(cli::ArgumentDescription argument) {
    argument.shouldDisplay = false;
    return argument;
}

inline cli::ArgumentDescription repeating(cli::ArgumentDescription argument) {
    argument.isRepeating = true;
    return argument;
}

inline cli::CommandDescription command(std::vector<std::string> superCommands, std::string name,
                                       std::string abstract = {}) {
    cli::CommandDescription description;
    description.superCommands = std::move(superCommands);
    description.commandName = std::move(name);
    description.abstract = std::move(abstract);
    return description;
}

// The built-in help command, as every description ends with it.
inline cli::CommandDescription helpCommand(std::vector<std::string> superCommands) {
    cli::CommandDescription help =
        command(std::move(superCommands), "help", "Show subcommand help information.");
    cli::ArgumentDescription subcommands = repeating(positional("subcommands"));
    subcommands.isOptional = true;
    help.arguments.push_back(std::move(subcommands));
    help.arguments.push_back(
        hidden(flag({cli::shortName('h'), cli::longName("help"), cli::singleDashName("help")})));
    return help;
}

}  // namespace described

}  // namespace testing_support
