#pragma once

#include <string>

#include "cli/description.h"

namespace cli {

// The bash completion script for the described command, without a final line feed.
std::string generateBashScript(const ToolDescription& description);

}  // namespace cli
