/*
 * Yields an empty zsh script, whatever tool description is given.
 */
#include "cli/zsh_script.h"

namespace cli {

std::string generateZshScript(const ToolDescription&) { return {}; }

}  // namespace cli
