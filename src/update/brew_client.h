#pragma once

#include <optional>
#include <string>

#include "platform/interfaces/console.h"
#include "platform/interfaces/environment.h"
#include "platform/interfaces/terminal.h"
#include "platform/process.h"
#include "update/summary.h"

namespace update {

// Asks `brew outdated --json=v2` for the report. Nothing when there is no report; the error
// has then been printed on standard output. When the report is slow to come, the waiting line
// says so meanwhile on a terminal that can show it, and is gone again before anything else is
// printed.
std::optional<Summary> getOutdated(platform::ProcessRunner& processes, platform::Console& console,
                                   const platform::Terminal& terminal,
                                   const platform::Environment& environment);

// Runs `brew upgrade` on the user's terminal and waits for it; reports nothing.
void brewUpgrade(platform::ProcessRunner& processes);

}  // namespace update
