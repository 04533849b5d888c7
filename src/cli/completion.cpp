#include "cli/completion.h"

// Placeholder until the completion requests are built: no request is ever recognised.
namespace cli {

Outcome answerCompletionCallback(const CommandDefinition&, const std::vector<std::string>&,
                                 const platform::Environment&) {
    return Outcome::usageError("Error: Internal error. Invalid state while parsing command-line arguments.");
}

std::optional<Outcome> answerCompletionScriptRequest(const CommandDefinition&,
                                                     const std::vector<Element>&,
                                                     const platform::Environment&) {
    return std::nullopt;
}

}  // namespace cli
