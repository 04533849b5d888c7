#pragma once

// The usage line and the help screen, built from the command model.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/model.h"

namespace cli {

// The usage line of the last command of the path: "tool [--verbose] <file>".
std::string buildUsageLine(const CommandPath& path, Visibility visibility);

// One argument's part of the usage line: "[--verbose]", "<file> ...", "-- [<rest> ...]".
std::string argumentSynopsis(const ArgumentDefinition& argument);

// "Usage: " + the usage line at the default level; empty when the usage line is empty.
std::string renderUsageMessage(const CommandPath& path);

// The help screen of the last command of the path, laid out for `screenWidth` columns.
std::string renderHelpScreen(const CommandPath& path, Visibility visibility,
                             std::int64_t screenWidth);

}  // namespace cli
