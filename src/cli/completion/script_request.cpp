#include "cli/completion/script_request.h"

#include <string>
#include <string_view>

#include "cli/builtins.h"
#include "cli/completion/shells.h"
#include "cli/description.h"

namespace cli {

namespace {

// The two trial parses of the completion-script option over the whole line. Nothing else on
// the line is known to them, so other options and values are ignored.
struct ScriptRequest {
    std::optional<std::string> shellName;  // nothing: detect the shell
};

bool isScriptOption(const Element& element) {
    return element.isOption() &&
           element.name == NameView{NameKind::Long, builtin(BuiltinRequest::CompletionScript).word};
}

// The option taking one value: attached after "=", or the plain value that follows. An
// occurrence without a value fails the parse; of several, the last value counts.
std::optional<std::string> scriptOptionValue(const std::vector<Element>& elements) {
    std::optional<std::string> value;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!isScriptOption(elements[i])) continue;
        if (elements[i].attachedValue) {
            value = std::string(*elements[i].attachedValue);
        } else if (i + 1 < elements.size() && elements[i + 1].kind == Element::Kind::Value) {
            value = std::string(elements[i + 1].typed);
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return value;
}

// The option as a flag: present, and never with an attached value.
bool scriptFlagPresent(const std::vector<Element>& elements) {
    bool present = false;
    for (const Element& element : elements) {
        if (!isScriptOption(element)) continue;
        if (element.attachedValue) return false;
        present = true;
    }
    return present;
}

std::optional<ScriptRequest> findScriptRequest(const std::vector<Element>& elements) {
    if (auto value = scriptOptionValue(elements)) return ScriptRequest{std::move(value)};
    if (scriptFlagPresent(elements)) return ScriptRequest{};
    return std::nullopt;
}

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

std::optional<CompletionAnswer> answerCompletionScriptRequest(const CommandDefinition& root,
                                                              const std::vector<Element>& elements,
                                                              const Environment& environment) {
    auto request = findScriptRequest(elements);
    if (!request) return std::nullopt;
    const CommandPath path{&root};
    std::optional<Shell> shell;
    if (request->shellName) {
        shell = shellNamed(*request->shellName);
        if (!shell) return ParseError(UnsupportedShell{*request->shellName, supportedShellNames()});
    } else {
        shell = detectShell(environment);
        if (!shell) return ParseError(UnsupportedAutodetectedShell{supportedShellNames()});
    }
    return generateScript(*shell, describeTool(path));
}

}  // namespace cli
