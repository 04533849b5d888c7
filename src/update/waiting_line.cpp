#include "update/waiting_line.h"

#include <charconv>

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
    // The rows above the cursor's: the line's full rows at this width, but for the last one.
    const std::int64_t rowsAbove = (length - 1) / columns;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, rowsAbove).ptr;
    std::string text = "\r\x1b[";
    text.append(digits, end);
    text.append("A\x1b[J");
    return text;
}

}  // namespace update
