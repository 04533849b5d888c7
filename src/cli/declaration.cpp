#include "cli/declaration.h"

#include <utility>

#include "cli/command_name.h"

namespace cli {

namespace {

void fill(ArgumentDefinition& argument, ArgumentKind kind, std::string key, std::string help) {
    argument.kind = kind;
    argument.key = std::move(key);
    argument.help = std::move(help);
    argument.optional = kind != ArgumentKind::Positional;
}

}  // namespace

ArgumentDefinition flag(std::string key, std::vector<Name> names, std::string help) {
    ArgumentDefinition argument;
    fill(argument, ArgumentKind::Flag, std::move(key), std::move(help));
    argument.names = std::move(names);
    return argument;
}

ArgumentDefinition option(std::string key, std::vector<Name> names, std::string valueName,
                          std::string help, CompletionKind completion) {
    ArgumentDefinition argument;
    fill(argument, ArgumentKind::Option, std::move(key), std::move(help));
    argument.names = std::move(names);
    argument.valueName = std::move(valueName);
    argument.completion = std::move(completion);
    return argument;
}

ArgumentDefinition positional(std::string key, std::string valueName, std::string help,
                              CompletionKind completion) {
    ArgumentDefinition argument;
    fill(argument, ArgumentKind::Positional, std::move(key), std::move(help));
    argument.valueName = std::move(valueName);
    argument.completion = std::move(completion);
    return argument;
}

CommandDefinition command(std::string typeName, std::vector<ArgumentDefinition> arguments) {
    CommandDefinition definition;
    definition.typeName = std::move(typeName);
    definition.arguments = std::move(arguments);
    return definition;
}

CommandDeclaration::CommandDeclaration(std::string_view typeName) {
    definition_.typeName = typeName;
}

// Made in its place among the arguments, where it stays.
ArgumentDefinition& CommandDeclaration::declare(ArgumentKind kind, std::string_view key,
                                                std::string_view help) {
    ArgumentDefinition& argument = definition_.arguments.emplace_back();
    fill(argument, kind, std::string(key), std::string(help));
    return argument;
}

FlagHandle CommandDeclaration::flag(std::string_view key, std::vector<Name> names,
                                    std::string_view help) {
    declare(ArgumentKind::Flag, key, help).names = std::move(names);
    return {definition_.arguments.size() - 1};
}

ValueHandle CommandDeclaration::option(std::string_view key, std::vector<Name> names,
                                       std::string_view valueName, std::string_view help,
                                       CompletionKind completion) {
    ArgumentDefinition& argument = declare(ArgumentKind::Option, key, help);
    argument.names = std::move(names);
    argument.valueName = valueName;
    argument.completion = std::move(completion);
    return {definition_.arguments.size() - 1};
}

ValueHandle CommandDeclaration::positional(std::string_view key, std::string_view valueName,
                                           std::string_view help, CompletionKind completion) {
    ArgumentDefinition& argument = declare(ArgumentKind::Positional, key, help);
    argument.valueName = valueName;
    argument.completion = std::move(completion);
    return {definition_.arguments.size() - 1};
}

SubcommandHandle CommandDeclaration::subcommand(CommandDefinition subcommand,
                                                const std::string& group) {
    SubcommandHandle handle{commandName(subcommand)};
    if (group.empty()) {
        definition_.subcommands.push_back(std::move(subcommand));
        return handle;
    }
    for (SubcommandGroup& existing : definition_.groups) {
        if (existing.title == group) {
            existing.subcommands.push_back(std::move(subcommand));
            return handle;
        }
    }
    definition_.groups.push_back({group, {}});
    definition_.groups.back().subcommands.push_back(std::move(subcommand));
    return handle;
}

}  // namespace cli
