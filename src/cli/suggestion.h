#pragma once

// The "did you mean" of an unknown option: the known name closest to it.

#include <cstddef>
#include <optional>
#include <string_view>

#include "cli/model.h"

namespace cli {

// A known name close to an unknown long or single-dash name; nothing for short names.
std::optional<Name> suggestName(const Name& unknown, const CommandDefinition& command);

// Levenshtein distance counted in grapheme clusters.
std::size_t editDistance(std::string_view a, std::string_view b);

}  // namespace cli
