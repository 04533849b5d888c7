/*
 * Converts between shells and their names; shellNamed compares against shellName for each entry of
 * kSupportedShells, so a shell absent there is never found.
 */
#include "cli/completion/shells.h"

namespace cli {

std::string_view shellName(Shell shell) {
    switch (shell) {
        case Shell::Zsh:
            return "zsh";
        case Shell::Bash:
            return "bash";
        case Shell::Fish:
            return "fish";
    }
    return {};
}

std::optional<Shell> shellNamed(std::string_view name) {
    for (Shell shell : kSupportedShells) {
        if (shellName(shell) == name) return shell;
    }
    return std::nullopt;
}

}  // namespace cli
