#pragma once

// How a program declares its command line: the argument definitions of each kind, and a command
// declared one argument at a time, which gives back for each the handle that reads its values in
// the parsed line.

#include <string>
#include <vector>

#include "cli/model.h"

namespace cli {

// A definition of a flag, and of an argument that takes values (an option or a positional one),
// the other fields set afterwards where a program needs more. `key` is the declared field that
// the definition sets.
struct FlagDefinition : ArgumentDefinition {};
struct ValueDefinition : ArgumentDefinition {};

FlagDefinition flag(std::string key, std::vector<Name> names, std::string help = {});
ValueDefinition option(std::string key, std::vector<Name> names, std::string valueName = {},
                       std::string help = {}, CompletionKind completion = {});
// Required, as a positional argument without a default is.
ValueDefinition positional(std::string key, std::string valueName = {}, std::string help = {},
                           CompletionKind completion = {});

// A command of these arguments, whose values are read by their places.
CommandDefinition command(std::string typeName, std::vector<ArgumentDefinition> arguments = {});

class CommandDeclaration {
public:
    explicit CommandDeclaration(std::string typeName);

    FlagHandle add(FlagDefinition flag);
    ValueHandle add(ValueDefinition argument);
    // A subcommand, in the group of this title when it is not empty.
    SubcommandHandle add(CommandDefinition subcommand, const std::string& group = {});

    // The command's other fields: its abstract, version, help names and the like.
    CommandDefinition& definition() & { return definition_; }
    CommandDefinition definition() && { return std::move(definition_); }

private:
    CommandDefinition definition_;
};

}  // namespace cli
