#pragma once

// The completion requests: generating a completion script, and the callback through which a
// generated script asks the program for candidates.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/elements.h"
#include "cli/model.h"
#include "cli/outcome.h"
#include "platform/environment.h"

namespace cli {

inline constexpr const char* kCompletionCallbackWord = "---completion";
inline constexpr const char* kCompletionScriptOption = "generate-completion-script";

// The shells that completion scripts exist for, in the order in which messages list them.
enum class Shell { Zsh, Bash, Fish };
inline constexpr std::array<Shell, 3> kSupportedShells = {Shell::Zsh, Shell::Bash, Shell::Fish};

std::string_view shellName(Shell shell);
// The shell of exactly this name; matching is case-sensitive, so "Bash" names none.
std::optional<Shell> shellNamed(std::string_view name);

// The shell, and its version, that the current completion request comes from. The callback
// sets them from the environment before a program's routine runs, and generating a script
// sets the shell; a routine may read them from any thread.
std::optional<Shell> requestingShell();
std::optional<std::string> requestingShellVersion();
void setRequestingShell(std::optional<Shell> shell);
void setRequestingShellVersion(std::optional<std::string> version);

// Answers a completion callback: `arguments` (without the program name) begin with
// "---completion". Always an outcome: the candidates, or the invalid-state error report.
Outcome answerCompletionCallback(const CommandDefinition& root,
                                 const std::vector<std::string>& arguments,
                                 const platform::Environment& environment);

// Looks for a completion-script request among the split elements of the command line;
// nothing when there is none. A request is answered with the script or an error report.
std::optional<Outcome> answerCompletionScriptRequest(const CommandDefinition& root,
                                                     const std::vector<Element>& elements,
                                                     const platform::Environment& environment);

}  // namespace cli
