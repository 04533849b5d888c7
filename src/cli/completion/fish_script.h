#pragma once

#include <string>

#include "cli/description.h"

namespace cli {

// The fish completion script for the described command, without a final line feed.
std::string generateFishScript(const ToolDescription& description);

}  // namespace cli
