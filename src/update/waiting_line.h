#pragma once

// The line that says why the first terminal of the day waits: brew outdated often first updates
// Homebrew over the network, and its own progress goes to the null device.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace update {

// How long brew's report may take before the line is shown. A report that comes sooner leaves
// the terminal exactly as it would be without the line.
inline constexpr std::chrono::milliseconds waitingLineDelay{700};

// "Checking for Homebrew updates..." for a terminal `columns` wide, or as many of its words as
// fit followed by "...", always at least one column short of the width so that it never
// wraps (and a carriage return always takes the cursor back to its start); empty when not even
// "Checking..." fits, or for a width below 1. A width of 0 is a terminal that does not say: 80
// columns.
std::string waitingLine(std::int64_t columns);

// Takes a shown line off the screen again, on a terminal `columns` wide now (0: it does not say).
// Where the line still fits on one row, with no terminal escapes: a carriage return, a space for
// each column it took, a carriage return. A terminal that has narrowed under the line since
// (windows are often resized in their first second) may have wrapped it onto several rows, as
// terminals that reflow their contents do, with the cursor on the last: each of those rows is
// cleared, from the last up to the first, where the cursor is left at the start (VT100's erase
// in line and cursor up).
std::string erasure(std::string_view shown, std::int64_t columns);

}  // namespace update
