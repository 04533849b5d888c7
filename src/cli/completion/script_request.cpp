#include "cli/completion/script_request.h"

#include <string>
#include <string_view>

#include "cli/completion/shells.h"
#include "cli/description.h"

namespace cli {

namespace {

// Only the last path component of SHELL names the shell: /usr/local/bin/fish is fish.
std::optional<Shell> detectShell(const Environment& environment) {
    auto path = environment.get("SHELL");
    if (!path) return std::nullopt;
    std::string_view rest = *path;
    std::string_view last;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view piece = rest.substr(0, slash);
        if (!piece.empty()) last = piece;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (last.empty()) return std::nullopt;
    return shellNamed(last);
}

}  // namespace

CompletionAnswer answerCompletionScriptRequest(const CommandDefinition& root,
                                               const std::optional<std::string>& shellName,
                                               const Environment& environment) {
    const CommandPath path{&root};
    std::optional<Shell> shell;
    if (shellName) {
        shell = shellNamed(*shellName);
        if (!shell) return UnsupportedShell{*shellName, supportedShellNames()};
    } else {
        shell = detectShell(environment);
        if (!shell) return UnsupportedAutodetectedShell{supportedShellNames()};
    }
    return generateScript(*shell, describeTool(path));
}

}  // namespace cli
