#pragma once

// How a program declares its command line: a command declared one argument at a time, which
// gives back for each the handle that reads its values in the parsed line; and definitions of
// each kind for a command declared whole, whose values are read by their places.

#include <string>
#include <string_view>
#include <vector>

#include "cli/model.h"

namespace cli {

// Definitions of each kind, the other fields set afterwards where a program needs more. `key` is
// the declared field that the definition sets.
ArgumentDefinition flag(std::string key, std::vector<Name> names, std::string help = {});
ArgumentDefinition option(std::string key, std::vector<Name> names, std::string valueName = {},
                          std::string help = {}, CompletionKind completion = {});
// Required, as a positional argument without a default is.
ArgumentDefinition positional(std::string key, std::string valueName = {}, std::string help = {},
                              CompletionKind completion = {});

// A command of these arguments, whose values are read by their places.
CommandDefinition command(std::string typeName, std::vector<ArgumentDefinition> arguments = {});

// A command declared one argument at a time, each giving back the handle that reads its values:
// a flag's, or an option's or positional argument's.
class CommandDeclaration {
public:
    explicit CommandDeclaration(std::string_view typeName);

    FlagHandle flag(std::string_view key, std::vector<Name> names, std::string_view help = {});
    ValueHandle option(std::string_view key, std::vector<Name> names,
                       std::string_view valueName = {}, std::string_view help = {},
                       CompletionKind completion = {});
    ValueHandle positional(std::string_view key, std::string_view valueName = {},
                           std::string_view help = {}, CompletionKind completion = {});
    // A subcommand, in the group of this title when it is not empty.
    SubcommandHandle subcommand(CommandDefinition subcommand, const std::string& group = {});

    // The other fields of an argument: its default, allowed values, visibility and the like.
    ArgumentDefinition& operator[](FlagHandle flag) { return definition_.arguments[flag.index]; }
    ArgumentDefinition& operator[](ValueHandle argument) {
        return definition_.arguments[argument.index];
    }
    // The command's other fields: its abstract, version, help names and the like.
    CommandDefinition& definition() & { return definition_; }
    const CommandDefinition& definition() const& { return definition_; }
    CommandDefinition definition() && { return std::move(definition_); }

private:
    ArgumentDefinition& declare(ArgumentKind kind, std::string_view key, std::string_view help);

    CommandDefinition definition_;
};

}  // namespace cli
