#pragma once

// The usage line and the help screen, built from the command model.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/model.h"
#include "platform/environment.h"
#include "platform/terminal.h"

namespace cli {

// The usage line of the last command of the path: "tovaline [--force]".
std::string buildUsageLine(const CommandPath& path, Visibility visibility);

// One argument's part of the usage line: "[--force]", "<file> ...", "-- [<rest> ...]".
std::string argumentSynopsis(const ArgumentDefinition& argument);

// "Usage: " + the usage line at the default level; empty when the usage line is empty.
std::string renderUsageMessage(const CommandPath& path);

// The help screen of the last command of the path, laid out for `screenWidth` columns.
std::string renderHelpScreen(const CommandPath& path, Visibility visibility,
                             std::int64_t screenWidth);

// The same, laid out for the width that the environment and the terminal give at this moment.
std::string renderHelpScreen(const CommandPath& path, Visibility visibility,
                             const platform::Environment& environment,
                             const platform::Terminal& terminal);

// The help names in force for the path: set by the innermost command that sets any, else
// "-h" and "--help".
std::vector<Name> helpNames(const CommandPath& path);

// The built-in flags listed after a command's own arguments, in help screens and descriptions:
// the version flag when some command on the path has a version text, and the help flag with
// the path's help names.
bool hasVersionFlag(const CommandPath& path);
ArgumentDefinition versionFlag();
ArgumentDefinition helpFlag(std::vector<Name> names);

// The names of the commands on the path, root first (after the root's super-command name,
// when it has one): what the usage line, the help hint and the subcommand hint show.
std::vector<std::string> commandPathNames(const CommandPath& path);

// The first name that is not a short name, else the first name; nothing without names.
std::optional<Name> preferredName(const std::vector<Name>& names);

// Whether a help screen or usage line at `level` shows the definition: hidden ones only at
// the hidden level, private ones never.
bool isShownAt(const ArgumentDefinition& argument, Visibility level);

}  // namespace cli
