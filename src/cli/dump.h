#pragma once

// The JSON help dump of a command description.

#include <optional>
#include <string>

#include "cli/description.h"
#include "cli/model.h"

namespace cli {

// The JSON help dump: pretty-printed, keys sorted, no null. Nothing when a text of the definition
// is not valid UTF-8, which no JSON document can hold.
std::optional<std::string> renderDump(const CommandPath& path);
std::optional<std::string> renderDump(const ToolDescription& description);

}  // namespace cli
