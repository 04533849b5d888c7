#pragma once

#include <string>

#include "cli/description.h"

namespace cli {

// The zsh completion script for the described command, without a final line feed.
std::string generateZshScript(const ToolDescription& description);

}  // namespace cli
