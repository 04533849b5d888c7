#include "update/waiting_line.h"

namespace update {

namespace {

constexpr std::string_view words = "Checking for Homebrew updates";
constexpr std::string_view ellipsis = "...";
constexpr std::int64_t unknownWidth = 80;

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

std::string erasure(std::string_view shown, std::int64_t columns) {
    const auto length = static_cast<std::int64_t>(shown.size());
    if (columns <= 0 || length <= columns) {
        std::string text = "\r";
        text.append(shown.size(), ' ');
        text.push_back('\r');
        return text;
    }
    // Row by row, the cursor's first, then each one above that the line took at this width.
    // Each row is cleared on its own: clearing everything below the first one would, on a
    // line at the top of the screen, be a clear of the whole screen, which some terminals (tmux)
    // keep in their history.
    constexpr std::string_view clearRow = "\x1b[K";
    constexpr std::string_view upAndClear = "\x1b[A\x1b[K";
    const auto rowsAbove = static_cast<std::size_t>((length - 1) / columns);
    std::string text;
    text.reserve(1 + clearRow.size() + rowsAbove * upAndClear.size());
    text.append("\r").append(clearRow);
    for (std::size_t row = 0; row < rowsAbove; ++row) text.append(upAndClear);
    return text;
}

}  // namespace update
