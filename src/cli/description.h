#pragma once

// The command description: the model of a command line as the JSON help dump writes it and
// as the completion-script generators read it. Empty strings and lists here stand for keys
// that the dump leaves out.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/model.h"

namespace cli {

struct CompletionDescription {
    CompletionKind::Kind kind = CompletionKind::Kind::Default;  // never Default when present
    std::vector<std::string> values;  // "list": the values; "file": the extensions
    std::string command;              // "shellCommand"
    friend bool operator==(const CompletionDescription&, const CompletionDescription&) = default;
};

struct ArgumentDescription {
    ArgumentKind kind = ArgumentKind::Flag;  // "positional", "option", "flag"
    bool shouldDisplay = true;
    std::string sectionTitle;
    bool isOptional = false;
    bool isRepeating = false;
    ParsingStrategy parsingStrategy = ParsingStrategy::Default;
    std::vector<Name> names;
    std::optional<Name> preferredName;
    std::string valueName;
    std::string defaultValue;
    std::vector<std::string> allValues;
    std::map<std::string, std::string> allValueDescriptions;
    std::optional<CompletionDescription> completionKind;
    std::string abstract;
    std::string discussion;

    bool isNamed() const { return kind != ArgumentKind::Positional; }
    friend bool operator==(const ArgumentDescription&, const ArgumentDescription&) = default;
};

struct CommandDescription {
    std::vector<std::string> superCommands;
    bool shouldDisplay = true;
    std::string commandName;
    std::string abstract;
    std::string discussion;
    std::string defaultSubcommand;
    std::vector<CommandDescription> subcommands;
    std::vector<ArgumentDescription> arguments;
    friend bool operator==(const CommandDescription&, const CommandDescription&) = default;
};

struct ToolDescription {
    int serializationVersion = 0;
    CommandDescription command;  // its subcommands end with the built-in help command
};

// The description of the last command of the path, with the built-in help command appended
// to its subcommands.
ToolDescription describeTool(const CommandPath& path);

}  // namespace cli
