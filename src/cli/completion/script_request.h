#pragma once

// The completion-script request, `--generate-completion-script` (its name and value are the
// table's, cli/builtins.h), answered with the script for the shell it names or for the user's
// login shell.

#include <optional>
#include <string>

#include "cli/completion/answer.h"
#include "cli/model.h"
#include "cli/ports.h"

namespace cli {

// The script for the named shell, or without a name for the shell that SHELL names; an error
// when that is no shell with scripts.
CompletionAnswer answerCompletionScriptRequest(const CommandDefinition& root,
                                               const std::optional<std::string>& shellName,
                                               const Environment& environment);

}  // namespace cli
