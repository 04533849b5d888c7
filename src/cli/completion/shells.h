#pragma once

// The shells that completion scripts exist for, and their names: what the scripts, the
// completion requests and the error messages that list the shells all name alike.

#include <array>
#include <optional>
#include <string_view>

namespace cli {

// The shells that completion scripts exist for, in the order in which messages list them.
enum class Shell { Zsh, Bash, Fish };
inline constexpr std::array<Shell, 3> kSupportedShells = {Shell::Zsh, Shell::Bash, Shell::Fish};

std::string_view shellName(Shell shell);
// The shell of exactly this name; matching is case-sensitive, so "Bash" names none.
std::optional<Shell> shellNamed(std::string_view name);

}  // namespace cli
