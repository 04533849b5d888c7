#include "cli/description.h"

// Placeholder until the description is built.
namespace cli {

ToolDescription describeTool(const CommandPath&) { return {}; }
std::string renderDump(const CommandPath&) { return {}; }

}  // namespace cli
