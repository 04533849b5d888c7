#pragma once

// The shells that completion scripts exist for, in one table that the completion requests, the
// error messages that list the shells, the build that installs the scripts and the tests all read:
// their names, their generators, and where each shell looks for a command's script.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/description.h"

namespace cli {

// In the order of the table in shells.cpp, which is the order in which messages list them.
enum class Shell { Zsh, Bash, Fish };

// Every shell, in the table's order.
std::vector<Shell> supportedShells();

std::string_view shellName(Shell shell);
// The shell of exactly this name; matching is case-sensitive, so "Bash" names none.
std::optional<Shell> shellNamed(std::string_view name);
// The names of every shell, in the table's order: what the shell messages list.
std::vector<std::string> supportedShellNames();

// The completion script of the shell for the described command, without a final line feed.
std::string generateScript(Shell shell, const ToolDescription& description);

// The file that the shell loads a command's script from ("_tool" for zsh), and the directory
// below the data directory (share/) in which it looks for such files.
std::string scriptFileName(Shell shell, std::string_view commandName);
std::string_view scriptDirectory(Shell shell);

}  // namespace cli
