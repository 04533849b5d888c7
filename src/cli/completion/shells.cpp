#include "cli/completion/shells.h"

#include <array>
#include <cstddef>

#include "cli/completion/bash_script.h"
#include "cli/completion/fish_script.h"
#include "cli/completion/zsh_script.h"

namespace cli {

namespace {

struct ShellEntry {
    Shell shell;
    std::string_view name;
    std::string (*generate)(const ToolDescription&);
};

// A shell is one row here, its enumerator and its generator.
constexpr std::array<ShellEntry, 3> shellTable = {{
    {Shell::Zsh, "zsh", generateZshScript},
    {Shell::Bash, "bash", generateBashScript},
    {Shell::Fish, "fish", generateFishScript},
}};

constexpr bool inTheOrderOfTheEnumeration() {
    for (std::size_t i = 0; i < shellTable.size(); ++i) {
        if (static_cast<std::size_t>(shellTable[i].shell) != i) return false;
    }
    return true;
}
static_assert(inTheOrderOfTheEnumeration(), "a shell's row is found by its place in the table");

const ShellEntry& entry(Shell shell) { return shellTable[static_cast<std::size_t>(shell)]; }

}  // namespace

std::vector<Shell> supportedShells() {
    std::vector<Shell> shells;
    for (const ShellEntry& row : shellTable) shells.push_back(row.shell);
    return shells;
}

std::string_view shellName(Shell shell) { return entry(shell).name; }

std::optional<Shell> shellNamed(std::string_view name) {
    for (const ShellEntry& row : shellTable) {
        if (row.name == name) return row.shell;
    }
    return std::nullopt;
}

std::vector<std::string> supportedShellNames() {
    std::vector<std::string> names;
    for (const ShellEntry& row : shellTable) names.emplace_back(row.name);
    return names;
}

std::string generateScript(Shell shell, const ToolDescription& description) {
    return entry(shell).generate(description);
}

}  // namespace cli
