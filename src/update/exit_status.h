#pragma once

// Every status that tovaline ends with. The manual page documents each of them, and a test holds
// it to this list.

#include <array>

#include "cli/outcome.h"

namespace update {

// The run completed, whatever it found, or the interface answered a request itself.
inline constexpr int runCompleted = 0;
// brew's outdated report could not be had.
inline constexpr int reportUnavailable = 1;

inline constexpr std::array<int, 4> exitStatuses = {runCompleted, reportUnavailable,
                                                    cli::usageStatus, cli::outputErrorStatus};

}  // namespace update
