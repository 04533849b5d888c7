#include "cli/declaration.h"

#include <cassert>
#include <utility>

#include "cli/command_name.h"

namespace cli {

FlagDefinition flag(std::string key, std::vector<Name> names, std::string help) {
    FlagDefinition argument;
    argument.kind = ArgumentKind::Flag;
    argument.key = std::move(key);
    argument.names = std::move(names);
    argument.help = std::move(help);
    return argument;
}

ValueDefinition option(std::string key, std::vector<Name> names, std::string valueName,
                       std::string help, CompletionKind completion) {
    ValueDefinition argument;
    argument.kind = ArgumentKind::Option;
    argument.key = std::move(key);
    argument.names = std::move(names);
    argument.valueName = std::move(valueName);
    argument.help = std::move(help);
    argument.completion = std::move(completion);
    return argument;
}

ValueDefinition positional(std::string key, std::string valueName, std::string help,
                           CompletionKind completion) {
    ValueDefinition argument =
        option(std::move(key), {}, std::move(valueName), std::move(help), std::move(completion));
    argument.kind = ArgumentKind::Positional;
    argument.optional = false;
    return argument;
}

CommandDefinition command(std::string typeName, std::vector<ArgumentDefinition> arguments) {
    CommandDefinition definition;
    definition.typeName = std::move(typeName);
    definition.arguments = std::move(arguments);
    return definition;
}

CommandDeclaration::CommandDeclaration(std::string typeName) {
    definition_.typeName = std::move(typeName);
}

FlagHandle CommandDeclaration::add(FlagDefinition flag) {
    assert(flag.kind == ArgumentKind::Flag);
    definition_.arguments.push_back(std::move(flag));
    return {definition_.arguments.size() - 1};
}

ValueHandle CommandDeclaration::add(ValueDefinition argument) {
    assert(argument.kind != ArgumentKind::Flag);
    definition_.arguments.push_back(std::move(argument));
    return {definition_.arguments.size() - 1};
}

SubcommandHandle CommandDeclaration::add(CommandDefinition subcommand, const std::string& group) {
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
