#pragma once

#include <string>
#include <string_view>

#include "update/outdated_report.h"

namespace update {

// What the run prints and whether it should offer the upgrade.
struct Summary {
    std::string message;  // one line, or two joined by one line feed
    bool shouldUpdate = false;
    friend bool operator==(const Summary&, const Summary&) = default;
};

inline constexpr std::string_view brewFailedMessage = "Error: failed to run brew\n";

// "No updates available", or one line per kind that has updates ("2 formula updates",
// "1 cask update").
Summary summarize(const BrewOutdated& outdated);

}  // namespace update
