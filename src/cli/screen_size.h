#pragma once

// The screen size that the help screen is fitted to.

#include <cstdint>

#include "cli/ports.h"

namespace cli {

// The size of a screen that neither the user nor the terminal tells.
inline constexpr std::int64_t defaultScreenWidth = 80;
inline constexpr std::int64_t defaultScreenHeight = 25;

struct ScreenSize {
    std::int64_t width = defaultScreenWidth;
    std::int64_t height = defaultScreenHeight;
};

// Width from COLUMNS, else the screen behind standard output, else the default; height likewise
// from LINES. The screen is asked only when one is missing.
ScreenSize queryScreenSize(const Environment& environment, const Screen& screen);

}  // namespace cli
