/*
 * Gives an empty string as the script for any description.
 */
#include "cli/fish_script.h"

namespace cli {

std::string generateFishScript(const ToolDescription&) { return {}; }

}  // namespace cli
