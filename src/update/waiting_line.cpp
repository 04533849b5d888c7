#include "update/waiting_line.h"

namespace update {

namespace {

constexpr std::string_view words = "Checking for Homebrew updates";
constexpr std::string_view ellipsis = "...";
constexpr std::int64_t unknownWidth = 80;

// VT100's controls, in octal: escape is \033.
constexpr std::string_view endPendingWrap = " \b";
constexpr std::string_view roomBelow = "\033D\033M";  // index, reverse index
constexpr std::string_view saveCursor = "\0337";
constexpr std::string_view restoreCursor = "\0338";

}  // namespace

std::string waitingLine(std::int64_t columns) {
    if (columns == 0) columns = unknownWidth;
    if (columns < 1) return "";
    // The text is ASCII: a byte is a column.
    const std::int64_t room = columns - 1 - static_cast<std::int64_t>(ellipsis.size());
    std::string_view shown = words;
    while (static_cast<std::int64_t>(shown.size()) > room) {
        const std::size_t space = shown.rfind(' ');
        if (space == std::string_view::npos) return "";
        shown = shown.substr(0, space);
    }
    return std::string(shown).append(ellipsis);
}

std::string showing(std::string_view line) {
    std::string text;
    text.reserve(endPendingWrap.size() + roomBelow.size() + saveCursor.size() + line.size() +
                 restoreCursor.size());
    return text.append(endPendingWrap)
        .append(roomBelow)
        .append(saveCursor)
        .append(line)
        .append(restoreCursor);
}

std::string erasure(std::string_view shown, bool resizedSince) {
    std::string text(resizedSince ? saveCursor : restoreCursor);
    text.append(shown.size(), ' ');
    return text.append(restoreCursor);
}

platform::SlowOutput WaitingLine::notice() {
    if (!terminal_.isTerminal()) return {};
    return {waitingLineDelay, [this] { show(); },
            [this] {
                erase();
                // The process ends next: what is not flushed now is never written.
                (void)console_.flushOut();
            }};
}

void WaitingLine::erase() {
    if (shown_.empty()) return;
    console_.writeOut(erasure(shown_, shownAt_ != terminal_.windowSize()));
    shown_.clear();
}

void WaitingLine::show() {
    shownAt_ = terminal_.windowSize();
    // On a terminal of one row, making room below would scroll the row's text away.
    if (shownAt_ && shownAt_->rows == 1) return;
    shown_ = waitingLine(shownAt_ ? shownAt_->columns : 0);
    if (shown_.empty()) return;
    console_.writeOut(showing(shown_));
    // A failure here is the console's to remember: the question will not be asked.
    (void)console_.flushOut();
}

}  // namespace update
