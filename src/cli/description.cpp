#include "cli/description.h"

#include <algorithm>
#include <string_view>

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

// Members are written in ascending order of their keys, as the document requires: each of
// the functions below writes its object's keys in that order.

void putString(JsonWriter& json, std::string_view key, const std::string& text) {
    if (text.empty()) return;
    json.key(key);
    json.string(text);
}

void putBoolean(JsonWriter& json, std::string_view key, bool value) {
    json.key(key);
    json.boolean(value);
}

void writeStrings(JsonWriter& json, const std::vector<std::string>& strings) {
    json.beginArray();
    for (const auto& text : strings) json.string(text);
    json.endArray();
}

void putStrings(JsonWriter& json, std::string_view key, const std::vector<std::string>& strings) {
    if (strings.empty()) return;
    json.key(key);
    writeStrings(json, strings);
}

void writeName(JsonWriter& json, const Name& name) {
    json.beginObject();
    json.key("kind");
    json.string(nameKindWord(name.kind));
    json.key("name");
    json.string(name.name);
    json.endObject();
}

// One key naming the kind, and an object with the kind's data.
void writeCompletion(JsonWriter& json, const CompletionDescription& completion) {
    json.beginObject();
    switch (completion.kind) {
        case CompletionKind::Kind::Default:
        case CompletionKind::Kind::Custom:
            json.key("custom");
            json.beginObject();
            break;
        case CompletionKind::Kind::List:
            json.key("list");
            json.beginObject();
            json.key("values");
            writeStrings(json, completion.values);
            break;
        case CompletionKind::Kind::File:
            json.key("file");
            json.beginObject();
            json.key("extensions");
            writeStrings(json, completion.values);
            break;
        case CompletionKind::Kind::Directory:
            json.key("directory");
            json.beginObject();
            break;
        case CompletionKind::Kind::ShellCommand:
            json.key("shellCommand");
            json.beginObject();
            json.key("command");
            json.string(completion.command);
            break;
        case CompletionKind::Kind::CustomAsync:
            json.key("customAsync");
            json.beginObject();
            break;
        case CompletionKind::Kind::CustomDeprecated:
            json.key("customDeprecated");
            json.beginObject();
            break;
    }
    json.endObject();
    json.endObject();
}

void writeArgument(JsonWriter& json, const ArgumentDescription& argument) {
    json.beginObject();
    putString(json, "abstract", argument.abstract);
    if (!argument.allValueDescriptions.empty()) {
        // The map's order is that of the values' bytes: ascending, as keys must be.
        json.key("allValueDescriptions");
        json.beginObject();
        for (const auto& [value, text] : argument.allValueDescriptions) {
            json.key(value);
            json.string(text);
        }
        json.endObject();
    }
    putStrings(json, "allValues", argument.allValues);
    if (argument.completionKind && argument.completionKind->kind != CompletionKind::Kind::Default) {
        json.key("completionKind");
        writeCompletion(json, *argument.completionKind);
    }
    putString(json, "defaultValue", argument.defaultValue);
    putString(json, "discussion", argument.discussion);
    putBoolean(json, "isOptional", argument.isOptional);
    putBoolean(json, "isRepeating", argument.isRepeating);
    json.key("kind");
    json.string(kindWord(argument.kind));
    if (!argument.names.empty()) {
        json.key("names");
        json.beginArray();
        for (const Name& name : argument.names) writeName(json, name);
        json.endArray();
    }
    json.key("parsingStrategy");
    json.string(strategyWord(argument.parsingStrategy));
    if (argument.preferredName) {
        json.key("preferredName");
        writeName(json, *argument.preferredName);
    }
    putString(json, "sectionTitle", argument.sectionTitle);
    putBoolean(json, "shouldDisplay", argument.shouldDisplay);
    putString(json, "valueName", argument.valueName);
    json.endObject();
}

void writeCommand(JsonWriter& json, const CommandDescription& command) {
    json.beginObject();
    putString(json, "abstract", command.abstract);
    if (!command.arguments.empty()) {
        json.key("arguments");
        json.beginArray();
        for (const auto& argument : command.arguments) writeArgument(json, argument);
        json.endArray();
    }
    json.key("commandName");
    json.string(command.commandName);
    putString(json, "defaultSubcommand", command.defaultSubcommand);
    putString(json, "discussion", command.discussion);
    putBoolean(json, "shouldDisplay", command.shouldDisplay);
    if (!command.subcommands.empty()) {
        json.key("subcommands");
        json.beginArray();
        for (const auto& subcommand : command.subcommands) writeCommand(json, subcommand);
        json.endArray();
    }
    putStrings(json, "superCommands", command.superCommands);
    json.endObject();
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
    JsonWriter json;
    json.beginObject();
    json.key("command");
    writeCommand(json, description.command);
    json.key("serializationVersion");
    json.number(description.serializationVersion);
    json.endObject();
    return std::move(json).finish().value_or(std::string());
}

std::string renderDump(const CommandPath& path) { return renderDump(describeTool(path)); }

}  // namespace cli
