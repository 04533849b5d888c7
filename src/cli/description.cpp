#include "cli/description.h"

#include <algorithm>
#include <boost/json.hpp>

#include "cli/command_name.h"
#include "cli/json_text.h"
#include "cli/model_queries.h"

namespace cli {

namespace {

std::string valueNameOf(const ArgumentDefinition& argument, const std::optional<Name>& preferred) {
    if (!argument.valueName.empty()) return argument.valueName;
    if (preferred) return preferred->name;
    if (!argument.key.empty()) {
        std::string converted = commandNameFromTypeName(argument.key);
        if (!converted.empty()) return converted;
    }
    return "value";
}

std::optional<CompletionDescription> describeCompletion(const CompletionKind& completion) {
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
    description.valueName = valueNameOf(argument, description.preferredName);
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

// Descending order of the written forms puts "-h" before "--help".
std::vector<Name> sortedHelpNames(std::vector<Name> names) {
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
    if (hasVersionFlag(path)) description.arguments.push_back(describeArgument(versionFlag()));
    std::vector<Name> names = helpNames(path);
    if (!names.empty()) {
        description.arguments.push_back(describeArgument(helpFlag(sortedHelpNames(names))));
    }
    return description;
}

// ---------------------------------------------------------------------------------------------
// The JSON form. Every key whose value is empty is left out, so no null is ever written.

const char* kindWord(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::Positional:
            return "positional";
        case ArgumentKind::Option:
            return "option";
        case ArgumentKind::Flag:
            return "flag";
    }
    return "flag";
}

const char* nameKindWord(NameKind kind) {
    switch (kind) {
        case NameKind::Long:
            return "long";
        case NameKind::Short:
            return "short";
        case NameKind::LongWithSingleDash:
            return "longWithSingleDash";
    }
    return "long";
}

const char* strategyWord(ParsingStrategy strategy) {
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

boost::json::array stringArray(const std::vector<std::string>& strings) {
    boost::json::array array;
    for (const auto& text : strings) array.emplace_back(text);
    return array;
}

void putString(boost::json::object& object, const char* key, const std::string& text) {
    if (!text.empty()) object[key] = text;
}

void putStrings(boost::json::object& object, const char* key,
                const std::vector<std::string>& strings) {
    if (!strings.empty()) object[key] = stringArray(strings);
}

boost::json::object nameJson(const Name& name) {
    boost::json::object object;
    object["kind"] = nameKindWord(name.kind);
    object["name"] = name.name;
    return object;
}

boost::json::object completionJson(const CompletionDescription& completion) {
    boost::json::object data;
    const char* key = "custom";
    switch (completion.kind) {
        case CompletionKind::Kind::Default:
        case CompletionKind::Kind::Custom:
            key = "custom";
            break;
        case CompletionKind::Kind::List:
            key = "list";
            data["values"] = stringArray(completion.values);
            break;
        case CompletionKind::Kind::File:
            key = "file";
            data["extensions"] = stringArray(completion.values);
            break;
        case CompletionKind::Kind::Directory:
            key = "directory";
            break;
        case CompletionKind::Kind::ShellCommand:
            key = "shellCommand";
            data["command"] = completion.command;
            break;
        case CompletionKind::Kind::CustomAsync:
            key = "customAsync";
            break;
        case CompletionKind::Kind::CustomDeprecated:
            key = "customDeprecated";
            break;
    }
    boost::json::object object;
    object[key] = std::move(data);
    return object;
}

boost::json::object argumentJson(const ArgumentDescription& argument) {
    boost::json::object object;
    object["kind"] = kindWord(argument.kind);
    object["shouldDisplay"] = argument.shouldDisplay;
    putString(object, "sectionTitle", argument.sectionTitle);
    object["isOptional"] = argument.isOptional;
    object["isRepeating"] = argument.isRepeating;
    object["parsingStrategy"] = strategyWord(argument.parsingStrategy);
    if (!argument.names.empty()) {
        boost::json::array names;
        for (const Name& name : argument.names) names.emplace_back(nameJson(name));
        object["names"] = std::move(names);
    }
    if (argument.preferredName) object["preferredName"] = nameJson(*argument.preferredName);
    putString(object, "valueName", argument.valueName);
    putString(object, "defaultValue", argument.defaultValue);
    putStrings(object, "allValues", argument.allValues);
    if (!argument.allValueDescriptions.empty()) {
        boost::json::object descriptions;
        for (const auto& [value, text] : argument.allValueDescriptions) descriptions[value] = text;
        object["allValueDescriptions"] = std::move(descriptions);
    }
    if (argument.completionKind && argument.completionKind->kind != CompletionKind::Kind::Default) {
        object["completionKind"] = completionJson(*argument.completionKind);
    }
    putString(object, "abstract", argument.abstract);
    putString(object, "discussion", argument.discussion);
    return object;
}

boost::json::object commandJson(const CommandDescription& command) {
    boost::json::object object;
    putStrings(object, "superCommands", command.superCommands);
    object["shouldDisplay"] = command.shouldDisplay;
    object["commandName"] = command.commandName;
    putString(object, "abstract", command.abstract);
    putString(object, "discussion", command.discussion);
    putString(object, "defaultSubcommand", command.defaultSubcommand);
    if (!command.subcommands.empty()) {
        boost::json::array subcommands;
        for (const auto& subcommand : command.subcommands) {
            subcommands.emplace_back(commandJson(subcommand));
        }
        object["subcommands"] = std::move(subcommands);
    }
    if (!command.arguments.empty()) {
        boost::json::array arguments;
        for (const auto& argument : command.arguments) {
            arguments.emplace_back(argumentJson(argument));
        }
        object["arguments"] = std::move(arguments);
    }
    return object;
}

}  // namespace

CommandDefinition builtInHelpCommand() {
    CommandDefinition help;
    help.typeName = "HelpCommand";
    help.name = "help";
    help.abstract = "Show subcommand help information.";
    help.helpNames = std::vector<Name>{};

    ArgumentDefinition subcommands;
    subcommands.kind = ArgumentKind::Positional;
    subcommands.key = "subcommands";
    subcommands.optional = true;
    subcommands.repeating = true;
    help.arguments.push_back(std::move(subcommands));

    ArgumentDefinition flag;
    flag.kind = ArgumentKind::Flag;
    flag.names = {shortName('h'), longName("help"), singleDashName("help")};
    flag.key = "help";
    flag.visibility = Visibility::Private;
    help.arguments.push_back(std::move(flag));
    return help;
}

ToolDescription describeTool(const CommandPath& path) {
    ToolDescription tool;
    if (path.empty()) return tool;
    tool.command = describeCommand(path);
    const CommandDefinition help = builtInHelpCommand();
    CommandPath helpPath = path;
    helpPath.push_back(&help);
    tool.command.subcommands.push_back(describeCommand(helpPath));
    return tool;
}

std::string renderDump(const ToolDescription& description) {
    boost::json::object tool;
    tool["serializationVersion"] = description.serializationVersion;
    tool["command"] = commandJson(description.command);
    return prettyJson(tool).value_or(std::string());
}

std::string renderDump(const CommandPath& path) { return renderDump(describeTool(path)); }

}  // namespace cli
