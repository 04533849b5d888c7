#pragma once

// Facts about a command model that the parser, the messages, the description and the help
// screen all read: which definition a name belongs to, the subcommands of a command, the names a
// path shows, and which definitions a level of help shows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/model.h"

namespace cli {

// The first of the command's named definitions that has this name: the one the parser matches
// it to. Nothing when no definition has it.
const ArgumentDefinition* argumentNamed(const CommandDefinition& command, NameView name);

// The subcommands of a command in configuration order: the ungrouped ones, then those of each
// named group in turn.
std::vector<const CommandDefinition*> subcommandsOf(const CommandDefinition& command);
// Whether it has any, grouped or not.
bool hasSubcommands(const CommandDefinition& command);

// The names of the commands on the path, root first (after the root's super-command name,
// when it has one): what the usage line, the help hint and the subcommand hint show.
std::vector<std::string> commandPathNames(const CommandPath& path);

// The subcommand that `word` names, by its command name or one of its aliases; nothing when no
// subcommand does.
const CommandDefinition* subcommandNamed(const CommandDefinition& command, std::string_view word);

// The first name that is not a short name, else the first name; nothing without names.
std::optional<Name> preferredName(const std::vector<Name>& names);

// The word that stands for the argument's value, "<word>" in help, usage and messages: its value
// name, else its preferred name without dashes, else its key in the words of the command name
// rule, else "value".
std::string valueNameOf(const ArgumentDefinition& argument);

// Whether a help screen or usage line at `level` shows the definition: hidden ones only at
// the hidden level, private ones never.
bool isShownAt(const ArgumentDefinition& argument, Visibility level);

// The word for a parsing strategy, as the dump writes it and the definition check names it:
// "default", "scanningForValue", ...
std::string_view parsingStrategyWord(ParsingStrategy strategy);

}  // namespace cli
