#include "cli/model_queries.h"

#include <algorithm>

#include "cli/command_name.h"

namespace cli {

const ArgumentDefinition* argumentNamed(const CommandDefinition& command, NameView name) {
    for (const ArgumentDefinition& argument : command.arguments) {
        if (!argument.isNamed()) continue;
        for (const Name& candidate : argument.names) {
            if (candidate == name) return &argument;
        }
    }
    return nullptr;
}

std::vector<const CommandDefinition*> subcommandsOf(const CommandDefinition& command) {
    std::vector<const CommandDefinition*> result;
    for (const auto& subcommand : command.subcommands) result.push_back(&subcommand);
    for (const auto& group : command.groups) {
        for (const auto& subcommand : group.subcommands) result.push_back(&subcommand);
    }
    return result;
}

bool hasSubcommands(const CommandDefinition& command) {
    return !command.subcommands.empty() ||
           std::any_of(command.groups.begin(), command.groups.end(),
                       [](const SubcommandGroup& group) { return !group.subcommands.empty(); });
}

std::vector<std::string> commandPathNames(const CommandPath& path) {
    std::vector<std::string> names;
    // front() below needs a command, so an empty path has to leave first.
    if (path.empty()) return names;
    names.reserve(path.size() + 1);
    if (!path.front()->superCommandName.empty()) names.push_back(path.front()->superCommandName);
    for (const CommandDefinition* command : path) names.push_back(commandName(*command));
    return names;
}

const CommandDefinition* subcommandNamed(const CommandDefinition& command, std::string_view word) {
    for (const CommandDefinition* subcommand : subcommandsOf(command)) {
        if (commandName(*subcommand) == word) return subcommand;
        for (const std::string& alias : subcommand->aliases) {
            if (alias == word) return subcommand;
        }
    }
    return nullptr;
}

namespace {

const Name* preferredIn(const std::vector<Name>& names) {
    for (const Name& name : names) {
        if (name.kind != NameKind::Short) return &name;
    }
    return names.empty() ? nullptr : &names.front();
}

}  // namespace

std::optional<Name> preferredName(const std::vector<Name>& names) {
    const Name* preferred = preferredIn(names);
    if (preferred == nullptr) return std::nullopt;
    return *preferred;
}

std::string valueNameOf(const ArgumentDefinition& argument) {
    if (!argument.valueName.empty()) return argument.valueName;
    if (const Name* preferred = preferredIn(argument.names)) return preferred->name;
    std::string converted = commandNameFromTypeName(argument.key);
    if (!converted.empty()) return converted;
    return "value";
}

bool isShownAt(const ArgumentDefinition& argument, Visibility level) {
    // The comparison relies on the order of the Visibility enumerators. Private is tested by
    // itself, so that even a level of Private does not show such a definition.
    return argument.visibility != Visibility::Private && argument.visibility <= level;
}

std::string_view parsingStrategyWord(ParsingStrategy strategy) {
    // There is no default label, so that a compiler can warn about an enumerator without a word;
    // the return after the switch serves values outside the enumerators.
    switch (strategy) {
        case ParsingStrategy::Default:
            return "default";
        case ParsingStrategy::ScanningForValue:
            return "scanningForValue";
        case ParsingStrategy::Unconditional:
            return "unconditional";
        case ParsingStrategy::UpToNextOption:
            return "upToNextOption";
        case ParsingStrategy::AllRemainingInput:
            return "allRemainingInput";
        case ParsingStrategy::PostTerminator:
            return "postTerminator";
        case ParsingStrategy::AllUnrecognized:
            return "allUnrecognized";
    }
    return "default";
}

}  // namespace cli
