#include "cli/bash_script.h"

namespace cli {

std::string generateBashScript(const ToolDescription&) { return {}; }

}  // namespace cli
