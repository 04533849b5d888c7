#include "cli/dump.h"

#include <string_view>
#include <vector>

#include "cli/json_text.h"
#include "cli/model_queries.h"

namespace cli {

namespace {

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
    // Reached only if the kind holds none of the enumerators.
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

// Members are written in ascending order of their keys, as the dump's format (serialization
// version 0: pretty-printed, keys sorted) requires: each of the functions below writes its
// object's keys in that order.

void putString(JsonWriter& json, std::string_view key, const std::string& text) {
    // Returns before the key is written, since a key without a value would break the object.
    if (text.empty()) return;
    json.key(key);
    json.string(text);
}

// Unlike the string helpers, this leaves nothing out: false is a value here, not an absence, so
// both settings appear in the dump.
void putBoolean(JsonWriter& json, std::string_view key, bool value) {
    json.key(key);
    json.boolean(value);
}

// Writes an empty list as an empty array, whereas putStrings drops the key. Completion values use
// this one directly, so their key is present even with no entries.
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
    // Each case writes one key and leaves its inner object open; the two endObject calls after the
    // switch close the inner object and then the outer one. A new case must do the same or the
    // nesting breaks. A list of a and b gives {"list":{"values":["a","b"]}}, and a directory gives
    // {"directory":{}}.
    switch (completion.kind) {
        case CompletionKind::Kind::Default:
        // Default shares this case only to complete the switch, since writeArgument passes no
        // Default completion on.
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

// The order of the statements is the order of the keys, so a new member has to go in at its
// alphabetical place, not at the end. For example, isRepeating comes before kind, and kind before
// names.
void writeArgument(JsonWriter& json, const ArgumentDescription& argument) {
    json.beginObject();
    putString(json, "abstract", argument.abstract);
    if (!argument.allValueDescriptions.empty()) {
        // The map's order is that of the values' bytes: ascending, as keys must be.
        json.key("allValueDescriptions");
        json.beginObject();
        for (const auto& [value, text] : argument.allValueDescriptions) {
            json.key(value);
            // Written even when the text is empty, so each described value keeps its entry.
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
    // A positional argument normally has no names, and then the key is absent rather than an empty
    // array.
    if (!argument.names.empty()) {
        json.key("names");
        json.beginArray();
        for (const Name& name : argument.names) writeName(json, name);
        json.endArray();
    }
    json.key("parsingStrategy");
    json.string(parsingStrategyWord(argument.parsingStrategy));
    if (argument.preferredName) {
        json.key("preferredName");
        writeName(json, *argument.preferredName);
    }
    putString(json, "sectionTitle", argument.sectionTitle);
    putBoolean(json, "shouldDisplay", argument.shouldDisplay);
    putString(json, "valueName", argument.valueName);
    json.endObject();
}

// Calls itself for the subcommands, so the whole tree is nested inside the top command's object.
// The recursion ends at commands without subcommands, which also lack the key.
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
    // Written directly instead of through putString, so the key is there even when the name is
    // empty.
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

std::optional<std::string> renderDump(const ToolDescription& description) {
    JsonWriter json;
    json.beginObject();
    json.key("command");
    writeCommand(json, description.command);
    json.key("serializationVersion");
    json.number(description.serializationVersion);
    json.endObject();
    return std::move(json).finish();
}

std::optional<std::string> renderDump(const CommandPath& path) {
    return renderDump(describeTool(path));
}

}  // namespace cli
