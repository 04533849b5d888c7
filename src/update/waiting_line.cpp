#include "update/waiting_line.h"

namespace update {

namespace {

constexpr std::string_view words = "Checking for Homebrew updates";
constexpr std::string_view ellipsis = "...";
constexpr std::int64_t unknownWidth = 80;

}  // namespace

std::string waitingLine(std::int64_t columns) {
    if (columns == 0) columns = unknownWidth;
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

std::string erasure(std::string_view shown) {
    std::string text = "\r";
    text.append(shown.size(), ' ');
    text.push_back('\r');
    return text;
}

}  // namespace update
