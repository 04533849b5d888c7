/*
 * Maps shells to and from their names and remembers, for the whole process, which shell is asking
 * for completions and its version. The setters and getters share one state object and hold its
 * lock just while a value goes in or out, so callers get copies and never a reference into it.
 * Shell and version are locked separately: a thread that reads both takes two snapshots, between
 * which another thread may write.
 */
#include "cli/completion.h"

#include <mutex>

// Placeholder until the completion requests are built: no request is ever recognised.
namespace cli {

namespace {

// A custom routine may ask from another thread which shell is asking, so every access to
// these two values goes through the one lock.
struct RequestingShellState {
    std::mutex lock;
    std::optional<Shell> shell;
    std::optional<std::string> version;
};

// The static is built on the first call, once even when threads race for it, and both values start
// out unset.
RequestingShellState& requestingShellState() {
    static RequestingShellState state;
    return state;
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

// The comparison with shellName is exact, case included: "ZSH" finds nothing.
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

Outcome answerCompletionCallback(const CommandDefinition&, const std::vector<std::string>&,
                                 const platform::Environment&) {
    return Outcome::usageError(
        "Error: Internal error. Invalid state while parsing command-line arguments.");
}

std::optional<Outcome> answerCompletionScriptRequest(const CommandDefinition&,
                                                     const std::vector<Element>&,
                                                     const platform::Environment&) {
    return std::nullopt;
}

}  // namespace cli
