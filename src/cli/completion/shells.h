#pragma once

// The shells that completion scripts exist for: their names and their generators, in one table
// that the completion requests, the error messages that list the shells and the tests all read.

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

}  // namespace cli
