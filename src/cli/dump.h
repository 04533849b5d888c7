#pragma once

// The JSON help dump of a command description.

#include <string>

#include "cli/description.h"
#include "cli/model.h"

namespace cli {

// The JSON help dump: pretty-printed, keys sorted, no null. Empty when encoding fails.
std::string renderDump(const CommandPath& path);
std::string renderDump(const ToolDescription& description);

}  // namespace cli
