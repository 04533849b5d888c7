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
    std::string_view filePrefix;  // the script's file: the prefix, the command name, the suffix
    std::string_view fileSuffix;
    std::string_view directory;
};

// A shell is one row here, its enumerator, its generator and where it looks for scripts.
constexpr std::array<ShellEntry, 3> shellTable = {{
    {Shell::Zsh, "zsh", generateZshScript, "_", "", "zsh/site-functions"},
    {Shell::Bash, "bash", generateBashScript, "", "", "bash-completion/completions"},
    {Shell::Fish, "fish", generateFishScript, "", ".fish", "fish/vendor_completions.d"},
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

std::string scriptFileName(Shell shell, std::string_view commandName) {
    const ShellEntry& row = entry(shell);
    std::string name(row.filePrefix);
    name.append(commandName).append(row.fileSuffix);
    return name;
}

std::string_view scriptDirectory(Shell shell) { return entry(shell).directory; }

}  // namespace cli
