#pragma once

// The tests' one way to write command definitions and command descriptions: small builders for
// the common shapes, each field set afterwards where a test needs more. Header-only, so that the
// sample-tool program and the fuzz targets that share the sample command need nothing more.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/description.h"
#include "cli/model.h"

namespace testing_support {

// ---------------------------------------------------------------------------------------------
// Definitions, as a program declares them. `key` is the declared field that the definition sets.

inline cli::ArgumentDefinition flag(std::string key, std::vector<cli::Name> names,
                                    std::string help = {}) {
    cli::ArgumentDefinition argument;
    argument.kind = cli::ArgumentKind::Flag;
    argument.key = std::move(key);
    argument.names = std::move(names);
    argument.help = std::move(help);
    return argument;
}

inline cli::ArgumentDefinition option(std::string key, std::vector<cli::Name> names,
                                      std::string valueName, std::string help = {},
                                      cli::CompletionKind completion = {}) {
    cli::ArgumentDefinition argument = flag(std::move(key), std::move(names), std::move(help));
    argument.kind = cli::ArgumentKind::Option;
    argument.valueName = std::move(valueName);
    argument.completion = std::move(completion);
    return argument;
}

// Required, as a positional argument without a default is.
inline cli::ArgumentDefinition positional(std::string key, std::string valueName,
                                          std::string help = {},
                                          cli::CompletionKind completion = {}) {
    cli::ArgumentDefinition argument =
        option(std::move(key), {}, std::move(valueName), std::move(help), std::move(completion));
    argument.kind = cli::ArgumentKind::Positional;
    argument.optional = false;
    return argument;
}

inline cli::CommandDefinition command(std::string typeName,
                                      std::vector<cli::ArgumentDefinition> arguments = {}) {
    cli::CommandDefinition definition;
    definition.typeName = std::move(typeName);
    definition.arguments = std::move(arguments);
    return definition;
}

// The smallest command of the tests' own: `sweep`, with one flag and nothing else. The library's
// tests use it where a richer command would hide what they look at; a program's own texts are
// tested from its own definition.
inline cli::CommandDefinition oneFlagCommand() {
    return command("Sweep", {flag("force", {cli::longName("force")},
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
