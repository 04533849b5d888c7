#pragma once

// The completion callback: the call through which a generated script asks the program for the
// candidates of an argument whose completions the program computes.

#include <optional>
#include <string>
#include <vector>

#include "cli/completion/answer.h"
#include "cli/completion/shells.h"
#include "cli/model.h"
#include "cli/ports.h"

namespace cli {

// The shell that asks for candidates, and its version, as the generated scripts export them in
// COMPLETION_SHELL and COMPLETION_SHELL_VERSION. Nothing: not a supported shell, or not said.
struct RequestingShell {
    std::optional<Shell> shell;
    std::optional<std::string> version;
};

// For a program's completion routine: the shell that the callback now running was asked by. The
// callback sets it for the time its routine runs, which may be on another thread; outside a
// callback it is empty.
RequestingShell requestingShell();

// Answers a completion callback: `arguments` (without the program name) begin with the callback
// request's word, "---completion". The candidates, one a line, or the invalid-state error for any
// fault.
CompletionAnswer answerCompletionCallback(const CommandDefinition& root,
                                          const std::vector<std::string>& arguments,
                                          const Environment& environment);

}  // namespace cli
