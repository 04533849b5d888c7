#pragma once

#include <optional>
#include <string>

#include "platform/interfaces/console.h"
#include "platform/interfaces/environment.h"
#include "platform/interfaces/terminal.h"
#include "platform/process.h"
#include "update/summary.h"

namespace update {

// The summary of `brew outdated --json=v2`, with the waiting line meanwhile where it can show;
// nothing when there is no report, whose error has then been printed.
std::optional<Summary> getOutdated(platform::ProcessRunner& processes, platform::Console& console,
                                   const platform::Terminal& terminal,
                                   const platform::Environment& environment);

// Runs `brew upgrade` on the user's terminal and waits for it; reports nothing.
void brewUpgrade(platform::ProcessRunner& processes);

}  // namespace update
