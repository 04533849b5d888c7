#pragma once

// The line that says why the first terminal of the day waits: brew outdated often first updates
// Homebrew over the network, and its own progress goes to the null device.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/interfaces/console.h"
#include "platform/interfaces/environment.h"
#include "platform/interfaces/terminal.h"
#include "platform/process.h"

namespace update {

// How long brew's report may take before the line is shown: a report that comes sooner leaves the
// terminal exactly as it would be without the line.
inline constexpr std::chrono::milliseconds waitingLineDelay{700};

// "Checking for Homebrew updates..." for a terminal `columns` wide, or as many of its words as
// fit and "...", one column short of the width so that it takes two rows at most wherever it
// begins; empty when not even "Checking..." fits. 0 is a terminal that does not say: 80 columns.
std::string waitingLine(std::int64_t columns);

// Whether the terminal that TERM names can move its cursor: not one that is unnamed or dumb (an
// editor's shell buffer), which would show the line's controls as text.
bool cursorMoves(const platform::Environment& environment);

// The escape sequence that writes `line` where the cursor is and takes the cursor back to the
// line's start.
std::string showSequence(std::string_view line);

// The escape sequence that overwrites a shown line with spaces and leaves the cursor where the
// line began; `resizedSince`: the terminal's size has changed since the line was shown.
std::string eraseSequence(std::string_view shown, bool resizedSince);

// The waiting line of one query, fitted to the terminal's width when it is shown and taken off
// once the query is over, as soon as a signal is to end the process, and while a Ctrl-Z stops it.
class WaitingLine {
public:
    WaitingLine(platform::Console& console, const platform::Terminal& terminal,
                const platform::Environment& environment)
        : console_(console), terminal_(terminal), environment_(environment) {}

    // What the process runner is to tell the line while brew is slow: nothing where it cannot be
    // shown.
    platform::WaitNotices notices();
    // Takes the line off, if it is shown.
    void erase();

private:
    void show();
    void eraseNow();

    platform::Console& console_;
    const platform::Terminal& terminal_;
    const platform::Environment& environment_;
    std::string shown_;
    std::optional<platform::WindowSize> shownAt_;
    bool shownWhenStopped_ = false;
};

}  // namespace update
