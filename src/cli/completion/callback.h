#pragma once

// The completion callback: the call through which a generated script asks the program for the
// candidates of an argument whose completions the program computes.

#include <optional>
#include <string>
#include <vector>

#include "cli/completion/protocol.h"
#include "cli/model.h"
#include "cli/outcome.h"
#include "platform/environment.h"

namespace cli {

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

}  // namespace cli
