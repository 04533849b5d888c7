#include "cli/description.h"

#include <algorithm>
#include <string_view>

#include "cli/builtins.h"
#include "cli/command_name.h"
#include "cli/model_queries.h"

namespace cli {

namespace {

std::optional<CompletionDescription> describeCompletion(const CompletionKind& completion) {
    // An absent description stands for the default completion, which is how the result keeps its
    // rule of never holding Default.
    if (completion.kind == CompletionKind::Kind::Default) return std::nullopt;
    CompletionDescription description;
    description.kind = completion.kind;
    if (completion.kind == CompletionKind::Kind::List ||
        completion.kind == CompletionKind::Kind::File) {
        description.values = completion.values;
    }
    if (completion.kind == CompletionKind::Kind::ShellCommand) {
        description.command = completion.command;
    }
    return description;
}

ArgumentDescription describeArgument(const ArgumentDefinition& argument) {
    ArgumentDescription description;
    description.kind = argument.kind;
    description.shouldDisplay = argument.visibility == Visibility::Default;
    description.sectionTitle = argument.sectionTitle;
    const bool hasDefault = argument.defaultValue.has_value();
    description.isOptional =
        argument.optional ||
        (hasDefault && (argument.kind == ArgumentKind::Flag ||
                        (argument.kind == ArgumentKind::Positional && argument.repeating)));
    description.isRepeating = argument.repeating;
    description.parsingStrategy = argument.parsingStrategy;
    description.names = argument.names;
    description.preferredName = preferredName(argument.names);
    description.valueName = valueNameOf(argument);
    if (argument.kind == ArgumentKind::Flag) {
        // An on/off flag shows a default only when it is on.
        if (argument.defaultValue == "true") description.defaultValue = "true";
    } else if (hasDefault) {
        description.defaultValue = *argument.defaultValue;
    }
    description.allValues = argument.allowedValues;
    switch (argument.discussion.kind) {
        case Discussion::Kind::None:
            break;
        case Discussion::Kind::Static:
            description.discussion = argument.discussion.text;
            break;
        case Discussion::Kind::ValueList:
            description.discussion = argument.discussion.text;
            for (const auto& value : argument.discussion.values) {
                description.allValueDescriptions.emplace(value.value, value.description);
            }
            break;
    }
    description.completionKind = describeCompletion(argument.completion);
    description.abstract = argument.help;
    return description;
}

// The names of a listed built-in request in descending order of their written forms, which puts
// "-h" before "--help".
std::vector<Name> sortedNames(std::vector<Name> names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const Name& a, const Name& b) { return a.written() > b.written(); });
    return names;
}

CommandDescription describeCommand(const CommandPath& path) {
    const CommandDefinition& command = *path.back();
    CommandDescription description;

    if (path.size() > 1) {
        // Every name of the path but this command's own.
        description.superCommands = commandPathNames(path);
        description.superCommands.pop_back();
    }
    description.shouldDisplay = command.shouldDisplay;
    description.commandName = commandName(command);
    description.abstract = command.abstract;
    description.discussion = command.discussion;
    if (command.defaultSubcommand) description.defaultSubcommand = *command.defaultSubcommand;

    for (const CommandDefinition* subcommand : subcommandsOf(command)) {
        CommandPath extended = path;
        extended.push_back(subcommand);
        description.subcommands.push_back(describeCommand(extended));
    }

    for (const ArgumentDefinition& argument : command.arguments) {
        // A named definition without names cannot be given on the command line at all.
        if (argument.isNamed() && argument.names.empty()) continue;
        description.arguments.push_back(describeArgument(argument));
    }
    forEachListedBuiltin(path, [&](ArgumentDefinition listed) {
        listed.names = sortedNames(std::move(listed.names));
        description.arguments.push_back(describeArgument(listed));
    });
    return description;
}

}  // namespace

ToolDescription describeTool(const CommandPath& path) {
    ToolDescription tool;
    // An empty path has no last command to describe, so the caller gets a default description
    // without even the help command.
    if (path.empty()) return tool;
    tool.command = describeCommand(path);
    const CommandDefinition help = builtInHelpCommand();
    CommandPath helpPath = path;
    helpPath.push_back(&help);
    // Appended after the recursion, so only the described command gains this entry and not the
    // commands below it. The path holds a pointer to the local definition, which is fine because
    // the description copies what it needs before the function returns.
    tool.command.subcommands.push_back(describeCommand(helpPath));
    return tool;
}

}  // namespace cli
