#pragma once

// The completion-script request: `--generate-completion-script` (its name and value are the
// table's, cli/builtins.h), with a shell name or without one, answered with the script for that
// shell or for the user's login shell.

#include <optional>
#include <vector>

#include "cli/completion/answer.h"
#include "cli/elements.h"
#include "cli/model.h"
#include "cli/ports.h"

namespace cli {

// Looks for a completion-script request among the split elements of the command line;
// nothing when there is none. A request is answered with the script or an error.
std::optional<CompletionAnswer> answerCompletionScriptRequest(const CommandDefinition& root,
                                                              const std::vector<Element>& elements,
                                                              const Environment& environment);

}  // namespace cli
