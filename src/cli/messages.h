#pragma once

// The error report: message catalogue, help lines, suggestions, and the report's layout.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/errors.h"
#include "cli/model.h"
#include "cli/outcome.h"

namespace cli {

// The message of an error, without the "Error: " label.
std::string errorMessage(const ParseError& error, const CommandPath& path);

// The "Help:" reminder for the kinds that have one; empty otherwise.
std::string errorHelpLine(const ParseError& error, const CommandPath& path);

// A known name close to an unknown long or single-dash name; nothing for short names.
std::optional<Name> suggestName(const Name& unknown, const CommandDefinition& command);

// Levenshtein distance counted in grapheme clusters.
std::size_t editDistance(std::string_view a, std::string_view b);

// The whole usage-error outcome: error line, help line, usage message and help hint. The
// screen width is used only for the help screen that an empty command line's error shows.
Outcome composeReport(const ParseError& error, const CommandPath& path, std::int64_t screenWidth);

}  // namespace cli
