#pragma once

// The completion requests: generating a completion script, and the callback through which a
// generated script asks the program for candidates.

#include <optional>
#include <string>
#include <vector>

#include "cli/elements.h"
#include "cli/model.h"
#include "cli/outcome.h"
#include "platform/environment.h"

namespace cli {

inline constexpr const char* kCompletionCallbackWord = "---completion";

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
