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

bool cursorMoves(const platform::Environment& environment) {
    const auto term = environment.get("TERM");
    return term && !term->empty() && *term != "dumb" && !term->starts_with("dumb-");
}

// The line goes where the cursor is, which need not be the start of a row (a start-up file may
// have printed text without a line feed), and the cursor waits at the line's start, as git's
// progress lines leave it: wherever the terminal moves the line's cells when it is resized, it
// moves the cursor with them. Nothing is read from the terminal to learn where the cursor is:
// the answer would come on standard input, where the user may be typing ahead. A space and a
// backspace first end a wrap that the terminal keeps pending at the last column, as the summary's
// first letter would; index and reverse index scroll a cursor on the last row up by one, as the
// summary's line feed will, so that a line that wraps scrolls nothing and the cursor's saved
// place still holds.
std::string showSequence(std::string_view line) {
    std::string text;
    text.reserve(endPendingWrap.size() + roomBelow.size() + saveCursor.size() + line.size() +
                 restoreCursor.size());
    return text.append(endPendingWrap)
        .append(roomBelow)
        .append(saveCursor)
        .append(line)
        .append(restoreCursor);
}

// At the size the line was shown at, from the cursor's saved place, which also undoes a move of
// the cursor since (the echo of a ^C, or of keys typed ahead). Resized, the terminal may have
// moved the line's cells and the cursor with them (most reflow, tmux among them) but not the
// saved place: from the cursor, then. The spaces follow one another across rows as the letters
// did.
std::string eraseSequence(std::string_view shown, bool resizedSince) {
    std::string text(resizedSince ? saveCursor : restoreCursor);
    text.append(shown.size(), ' ');
    return text.append(restoreCursor);
}

platform::WaitNotices WaitingLine::notices() {
    if (!terminal_.isTerminal() || !cursorMoves(environment_)) return {};
    return {waitingLineDelay, [this] { show(); },
            // At once: brew may take long to end, and the terminal has echoed the ^C over the line.
            [this] { eraseNow(); },
            [this] {
                shownWhenStopped_ = !shown_.empty();
                eraseNow();
            },
            // The cursor's saved place is the shell's now: the line starts afresh.
            [this] {
                if (shownWhenStopped_) show();
                shownWhenStopped_ = false;
            }};
}

void WaitingLine::erase() {
    if (shown_.empty()) return;
    console_.writeOut(eraseSequence(shown_, shownAt_ != terminal_.windowSize()));
    shown_.clear();
}

// Off the screen before the process ends or stops: what is not flushed now may never be written.
void WaitingLine::eraseNow() {
    erase();
    (void)console_.flushOut();
}

void WaitingLine::show() {
    shownAt_ = terminal_.windowSize();
    // On a terminal of one row, making room below would scroll the row's text away.
    if (shownAt_ && shownAt_->rows == 1) return;
    shown_ = waitingLine(shownAt_ ? shownAt_->columns : 0);
    if (shown_.empty()) return;
    console_.writeOut(showSequence(shown_));
    // A failure here is the console's to remember: the question will not be asked.
    (void)console_.flushOut();
}

}  // namespace update
