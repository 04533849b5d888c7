#pragma once

#include <string>
#include <string_view>

#include "cli/model.h"

namespace cli {

// Derives a command name from a type name: "RepoTool" -> "repo-tool", "XMLReader" ->
// "xml-reader", "ABC" -> "abc", "Check2Go" -> "check2-go".
std::string commandNameFromTypeName(std::string_view typeName);

// The command's name: its configured name, else the one derived from its type name.
std::string commandName(const CommandDefinition& command);

}  // namespace cli
