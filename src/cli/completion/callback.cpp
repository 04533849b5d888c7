#include "cli/completion/callback.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "cli/builtins.h"
#include "cli/completion/protocol.h"
#include "cli/elements.h"
#include "cli/model_queries.h"
#include "cli/strings.h"
#include "cli/unicode.h"

namespace cli {

namespace {

// A routine may ask from another thread which shell is asking, so every access to the value
// goes through the one lock.
struct RequestingShellState {
    std::mutex lock;
    RequestingShell value;
};

RequestingShellState& requestingShellState() {
    static RequestingShellState state;
    return state;
}

// Makes `value` the one that routines see while the scope lasts.
class RequestingShellScope {
public:
    explicit RequestingShellScope(RequestingShell value) { previous_ = exchange(std::move(value)); }
    ~RequestingShellScope() { exchange(std::move(previous_)); }
    RequestingShellScope(const RequestingShellScope&) = delete;
    RequestingShellScope& operator=(const RequestingShellScope&) = delete;

private:
    static RequestingShell exchange(RequestingShell value) {
        auto& state = requestingShellState();
        std::lock_guard guard(state.lock);
        std::swap(state.value, value);
        return value;
    }

    RequestingShell previous_;
};

RequestingShell requestingShellFrom(const Environment& environment) {
    RequestingShell requesting;
    if (auto name = environment.get("COMPLETION_SHELL")) requesting.shell = shellNamed(*name);
    requesting.version = environment.get("COMPLETION_SHELL_VERSION");
    return requesting;
}

// Every fault of a callback comes to this one error.
ParseError invalidState() { return InternalInvalidState{}; }

// The first `count` user-perceived characters of the text (all of it when it is shorter). A
// byte that does not decode counts as one character.
std::string graphemePrefix(std::string_view text, std::int64_t count) {
    GraphemeCursor cursor(text);
    for (std::int64_t taken = 0; taken < count && !cursor.atEnd(); ++taken) cursor.next();
    return std::string(text.substr(0, cursor.offset()));
}

// The argument that the parser would match to the identifier: a name in its written form, the
// position of a positional argument ("positional@1"), or a positional argument's key.
const ArgumentDefinition* argumentIdentifiedBy(const CommandDefinition& command,
                                               const std::string& identifier) {
    const std::vector<std::string> arguments = {identifier};
    const auto split = splitArguments(arguments);
    if (!split) return nullptr;
    const std::vector<Element>& elements = *split;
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
    const auto index = parseDecimal(words[0], LeadingPlus::Refused);
    const auto offset = parseDecimal(words[1], LeadingPlus::Refused);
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

// An asynchronous routine runs on a thread of its own while the callback waits; what it throws
// there is a failure like any other.
std::optional<std::vector<std::string>> runOnItsOwnThread(const CompletionRoutine& routine,
                                                          const CustomRequest& request) {
    std::optional<std::vector<std::string>> candidates;
    std::thread worker([&] {
        try {
            candidates = routine(request.words, request.index, request.prefix);
        } catch (...) {
            candidates.reset();
        }
    });
    worker.join();
    return candidates;
}

// Runs the program's routine for the argument. Nothing when the argument has no routine, the
// words do not follow the convention, or the routine fails.
std::optional<std::vector<std::string>> runRoutine(const CompletionKind& completion,
                                                   const std::vector<std::string>& words) {
    try {
        switch (completion.kind) {
            case CompletionKind::Kind::Custom: {
                auto request = customRequest(words);
                if (!request || !completion.routine) return std::nullopt;
                return completion.routine(request->words, request->index, request->prefix);
            }
            case CompletionKind::Kind::CustomAsync: {
                auto request = customRequest(words);
                if (!request || !completion.routine) return std::nullopt;
                return runOnItsOwnThread(completion.routine, *request);
            }
            case CompletionKind::Kind::CustomDeprecated:
                if (!completion.deprecatedRoutine) return std::nullopt;
                return completion.deprecatedRoutine(words);
            default:
                return std::nullopt;
        }
    } catch (...) {
        // A routine's failure is the program's fault, not the shell's: the callback reports
        // the invalid state like every other fault, and nothing escapes.
        return std::nullopt;
    }
}

// One candidate a line. The zsh script drops the last line of every answer, so zsh gets one more.
std::string candidateLines(std::vector<std::string> candidates, std::optional<Shell> shell) {
    if (shell == Shell::Zsh) candidates.push_back(" ");
    return join(candidates, "\n");
}

}  // namespace

RequestingShell requestingShell() {
    auto& state = requestingShellState();
    std::lock_guard guard(state.lock);
    return state.value;
}

CompletionAnswer answerCompletionCallback(const CommandDefinition& root,
                                          const std::vector<std::string>& arguments,
                                          const Environment& environment) {
    if (requestByFirstArgument(arguments) != BuiltinRequest::CompletionCallback) {
        return invalidState();
    }
    std::size_t next = 1;
    const CommandDefinition* command = &root;
    while (next < arguments.size() && arguments[next] != callbackPathEnd) {
        command = subcommandNamed(*command, arguments[next]);
        if (command == nullptr) return invalidState();
        ++next;
    }
    ++next;  // the end of the path
    if (next >= arguments.size()) return invalidState();
    const ArgumentDefinition* argument = argumentIdentifiedBy(*command, arguments[next]);
    if (argument == nullptr) return invalidState();
    const std::vector<std::string> words(arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1,
                                         arguments.end());

    const RequestingShell requesting = requestingShellFrom(environment);
    std::optional<std::vector<std::string>> candidates;
    {
        const RequestingShellScope scope(requesting);
        candidates = runRoutine(argument->completion, words);
    }
    if (!candidates) return invalidState();
    return candidateLines(std::move(*candidates), requesting.shell);
}

}  // namespace cli
