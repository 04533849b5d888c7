#include "cli/completion/completion.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <mutex>
#include <variant>

#include "cli/command_name.h"
#include "cli/completion/bash_script.h"
#include "cli/completion/fish_script.h"
#include "cli/completion/zsh_script.h"
#include "cli/description.h"
#include "cli/messages.h"
#include "cli/text.h"

namespace cli {

namespace {

// A custom routine may ask from another thread which shell is asking, so every access to
// these two values goes through the one lock.
struct RequestingShellState {
    std::mutex lock;
    std::optional<Shell> shell;
    std::optional<std::string> version;
};

RequestingShellState& requestingShellState() {
    static RequestingShellState state;
    return state;
}

// The screen width matters only to the report of an empty command line, which these requests
// never make.
constexpr std::int64_t kReportWidth = 80;

Outcome invalidState(const CommandDefinition& root) {
    return composeReport(InternalInvalidState{}, CommandPath{&root}, kReportWidth);
}

std::optional<std::int64_t> decimalInteger(std::string_view text) {
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || rest != end || text.empty()) return std::nullopt;
    return number;
}

// The first `count` user-perceived characters of the text (all of it when it is shorter). A
// byte that does not decode counts as one character.
std::string graphemePrefix(std::string_view text, std::int64_t count) {
    GraphemeCursor cursor(text);
    for (std::int64_t taken = 0; taken < count && !cursor.atEnd(); ++taken) cursor.next();
    return std::string(text.substr(0, cursor.offset()));
}

const CommandDefinition* subcommandNamed(const CommandDefinition& command, std::string_view name) {
    for (const CommandDefinition* subcommand : subcommandsOf(command)) {
        if (commandName(*subcommand) == name) return subcommand;
    }
    return nullptr;
}

// The argument that the parser would match to the identifier: a name in its written form, the
// position of a positional argument ("positional@1"), or a positional argument's key.
const ArgumentDefinition* argumentIdentifiedBy(const CommandDefinition& command,
                                               const std::string& identifier) {
    auto split = splitArguments({identifier});
    if (std::holds_alternative<InvalidOption>(split)) return nullptr;
    const auto& elements = std::get<std::vector<Element>>(split);
    if (elements.empty()) return nullptr;
    const Element& element = elements.front();
    if (element.kind == Element::Kind::Terminator) return nullptr;
    if (element.isOption()) return argumentNamed(command, element.name);
    constexpr std::string_view kPositionalPrefix = "positional@";
    if (identifier.starts_with(kPositionalPrefix)) {
        auto index = decimalInteger(std::string_view(identifier).substr(kPositionalPrefix.size()));
        if (!index || *index < 0) return nullptr;
        std::int64_t position = 0;
        for (const ArgumentDefinition& argument : command.arguments) {
            if (argument.isNamed()) continue;
            if (position == *index) return &argument;
            ++position;
        }
        return nullptr;
    }
    for (const ArgumentDefinition& argument : command.arguments) {
        if (!argument.isNamed() && !argument.key.empty() && argument.key == identifier) {
            return &argument;
        }
    }
    return nullptr;
}

// The words, index and prefix that the custom kinds' routines receive.
struct CustomRequest {
    std::vector<std::string> words;
    std::int64_t index = 0;
    std::string prefix;
};

std::optional<CustomRequest> customRequest(const std::vector<std::string>& words) {
    if (words.size() < 2) return std::nullopt;
    auto index = decimalInteger(words[0]);
    auto offset = decimalInteger(words[1]);
    if (!index || !offset || *offset < 0) return std::nullopt;
    CustomRequest request;
    request.words.assign(words.begin() + 2, words.end());
    request.index = *index;
    if (request.words.empty()) {
        if (*offset != 0) return std::nullopt;
    } else {
        request.prefix = graphemePrefix(request.words.back(), *offset);
    }
    return request;
}

// Runs the program's routine for the argument. Nothing when the argument has no routine, the
// words do not follow the convention, or the routine fails.
std::optional<std::vector<std::string>> runRoutine(const CompletionKind& completion,
                                                   const std::vector<std::string>& words) {
    try {
        switch (completion.kind) {
            case CompletionKind::Kind::Custom: {
                auto request = customRequest(words);
                if (!request || !completion.custom) return std::nullopt;
                return completion.custom(request->words, request->index, request->prefix);
            }
            case CompletionKind::Kind::CustomAsync: {
                auto request = customRequest(words);
                if (!request || !completion.customAsync) return std::nullopt;
                auto pending =
                    completion.customAsync(request->words, request->index, request->prefix);
                if (!pending.valid()) return std::nullopt;
                return pending.get();
            }
            case CompletionKind::Kind::CustomDeprecated:
                if (!completion.customDeprecated) return std::nullopt;
                return completion.customDeprecated(words);
            default:
                return std::nullopt;
        }
    } catch (...) {
        // A routine's failure is the program's fault, not the shell's: the callback reports
        // the invalid state like every other fault, and nothing escapes.
        return std::nullopt;
    }
}

void readRequestingShell(const platform::Environment& environment) {
    if (auto shell = environment.get("COMPLETION_SHELL")) setRequestingShell(shellNamed(*shell));
    setRequestingShellVersion(environment.get("COMPLETION_SHELL_VERSION"));
}

// The two trial parses of the completion-script option over the whole line. Nothing else on
// the line is known to them, so other options and values are ignored.
struct ScriptRequest {
    std::optional<std::string> shellName;  // nothing: detect the shell
};

bool isScriptOption(const Element& element) {
    return element.isOption() && element.name == longName(kCompletionScriptOption);
}

// The option taking one value: attached after "=", or the plain value that follows. An
// occurrence without a value fails the parse; of several, the last value counts.
std::optional<std::string> scriptOptionValue(const std::vector<Element>& elements) {
    std::optional<std::string> value;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!isScriptOption(elements[i])) continue;
        if (elements[i].attachedValue) {
            value = elements[i].attachedValue;
        } else if (i + 1 < elements.size() && elements[i + 1].kind == Element::Kind::Value) {
            value = elements[i + 1].value;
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
std::optional<Shell> detectShell(const platform::Environment& environment) {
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

std::string generateScript(Shell shell, const ToolDescription& description) {
    switch (shell) {
        case Shell::Zsh:
            return generateZshScript(description);
        case Shell::Bash:
            return generateBashScript(description);
        case Shell::Fish:
            return generateFishScript(description);
    }
    return {};
}

}  // namespace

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

std::optional<Shell> requestingShell() {
    auto& state = requestingShellState();
    std::lock_guard guard(state.lock);
    return state.shell;
}

std::optional<std::string> requestingShellVersion() {
    auto& state = requestingShellState();
    std::lock_guard guard(state.lock);
    return state.version;
}

void setRequestingShell(std::optional<Shell> shell) {
    auto& state = requestingShellState();
    std::lock_guard guard(state.lock);
    state.shell = shell;
}

void setRequestingShellVersion(std::optional<std::string> version) {
    auto& state = requestingShellState();
    std::lock_guard guard(state.lock);
    state.version = std::move(version);
}

Outcome answerCompletionCallback(const CommandDefinition& root,
                                 const std::vector<std::string>& arguments,
                                 const platform::Environment& environment) {
    if (arguments.empty() || arguments.front() != kCompletionCallbackWord) {
        return invalidState(root);
    }
    std::size_t next = 1;
    const CommandDefinition* command = &root;
    while (next < arguments.size() && arguments[next] != "--") {
        command = subcommandNamed(*command, arguments[next]);
        if (command == nullptr) return invalidState(root);
        ++next;
    }
    ++next;  // the "--"
    if (next >= arguments.size()) return invalidState(root);
    const ArgumentDefinition* argument = argumentIdentifiedBy(*command, arguments[next]);
    if (argument == nullptr) return invalidState(root);
    const std::vector<std::string> words(arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1,
                                         arguments.end());

    readRequestingShell(environment);
    auto candidates = runRoutine(argument->completion, words);
    if (!candidates) return invalidState(root);
    // The zsh script drops the last line of every answer.
    if (requestingShell() == Shell::Zsh) candidates->push_back(" ");
    std::string text;
    for (std::size_t i = 0; i < candidates->size(); ++i) {
        if (i > 0) text += '\n';
        text += (*candidates)[i];
    }
    return Outcome::cleanExit(std::move(text));
}

std::optional<Outcome> answerCompletionScriptRequest(const CommandDefinition& root,
                                                     const std::vector<Element>& elements,
                                                     const platform::Environment& environment) {
    auto request = findScriptRequest(elements);
    if (!request) return std::nullopt;
    const CommandPath path{&root};
    std::optional<Shell> shell;
    if (request->shellName) {
        shell = shellNamed(*request->shellName);
        if (!shell) {
            return composeReport(UnsupportedShell{*request->shellName}, path, kReportWidth);
        }
    } else {
        shell = detectShell(environment);
        if (!shell) return composeReport(UnsupportedAutodetectedShell{}, path, kReportWidth);
    }
    setRequestingShell(*shell);
    return Outcome::cleanExit(generateScript(*shell, describeTool(path)));
}

}  // namespace cli
