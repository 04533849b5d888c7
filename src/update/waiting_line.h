#pragma once

// The line that says why the first terminal of the day waits: brew outdated often first updates
// Homebrew over the network, and its own progress goes to the null device.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/interfaces/console.h"
#include "platform/interfaces/terminal.h"
#include "platform/process.h"

namespace update {

// How long brew's report may take before the line is shown. A report that comes sooner leaves
// the terminal exactly as it would be without the line.
inline constexpr std::chrono::milliseconds waitingLineDelay{700};

// "Checking for Homebrew updates..." for a terminal `columns` wide, or as many of its words as
// fit followed by "...", always at least one column short of the width, so that wherever on its
// row it begins it takes two rows at most; empty when not even "Checking..." fits, or for a
// width below 1. A width of 0 is a terminal that does not say: 80 columns.
std::string waitingLine(std::int64_t columns);

// The line is written where the cursor is, which need not be the start of a row (a start-up file
// may have printed text without a line feed before tovaline), and the cursor is then taken back
// to the line's start, where it waits, as git's progress lines leave it: wherever the terminal
// moves the line's cells when it is resized, it moves the cursor with them. Nothing is ever read
// from the terminal to learn where the cursor is (the answer would come on standard input, where
// the user may be typing ahead).
//
// What is written for `line`, with VT100's controls: first a space and a backspace, which end a
// wrap the terminal keeps pending at the last column just as the summary's first letter would;
// then index and reverse index, which scroll a cursor on the screen's last row up by one, as the
// summary's line feed will, so that the line, should it wrap, scrolls nothing and the cursor's
// saved place still holds; then the cursor is saved, the line written and the cursor restored.
std::string showing(std::string_view line);

// Takes a shown line off the screen again, leaving the cursor where the line began, so that what
// stood before it on its row stays and what comes next follows it there. On a terminal of the size
// the line was shown at, through the cursor's saved place: that also undoes a move of the cursor
// since (the terminal's echo of a ^C, or of keys typed ahead). Resized since, the terminal may
// have moved the line's cells and its cursor with them (most terminals reflow their contents,
// tmux among them), but not the saved place: from the cursor, then. Either way the line's cells
// are overwritten with spaces, which follow one another across rows as the line's letters did.
std::string erasure(std::string_view shown, bool resizedSince);

// The waiting line of one query: asked for only on a terminal, fitted to the terminal's width
// when it is shown, and taken off again once the query is over, or before a signal passed on to
// brew ends the process.
class WaitingLine {
public:
    WaitingLine(platform::Console& console, const platform::Terminal& terminal)
        : console_(console), terminal_(terminal) {}

    // What the process runner is to do while brew is slow: nothing off a terminal.
    platform::SlowOutput notice();
    // Takes the line off, if it is shown.
    void erase();

private:
    void show();

    platform::Console& console_;
    const platform::Terminal& terminal_;
    std::string shown_;
    std::optional<platform::WindowSize> shownAt_;
};

}  // namespace update
