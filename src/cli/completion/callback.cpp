#include "cli/completion/callback.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <mutex>
#include <variant>

#include "cli/command_name.h"
#include "cli/elements.h"
#include "cli/messages.h"
#include "cli/model_queries.h"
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

// The screen width matters only to the report of an empty command line, which a callback never
// makes.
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
    if (isPositionalArgumentIdentifier(identifier)) {
        const std::optional<std::size_t> index = positionalArgumentIndex(identifier);
        if (!index) return nullptr;
        std::size_t position = 0;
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

}  // namespace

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
    while (next < arguments.size() && arguments[next] != kCallbackPathEnd) {
        command = subcommandNamed(*command, arguments[next]);
        if (command == nullptr) return invalidState(root);
        ++next;
    }
    ++next;  // the end of the path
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

}  // namespace cli
