/*
 * Text helpers that turn fixed script templates and command descriptions into shell source. The
 * escaping functions work character by character and can be chained, the output of one being the
 * input of the next. The naming functions take the path that commandPath builds, top command
 * first.
 */
#include "cli/completion/script_text.h"

#include <algorithm>

#include "cli/strings.h"

namespace cli {
namespace {

bool isHoleCharacter(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }

// The length of the hole name that starts at `start`, the character after an "@", when a
// closing "@" follows it; 0 otherwise.
std::size_t holeNameLength(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && isHoleCharacter(text[end])) ++end;
    // An empty name, as in "@@", and a name cut off by the end of the text both count as no hole.
    if (end == start || end == text.size() || text[end] != '@') return 0;
    return end - start;
}

}  // namespace

std::string fillHoles(std::string_view text, TextHoles holes) {
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t at = text.find('@', position);
        if (at == std::string_view::npos) {
            result.append(text.substr(position));
            break;
        }
        result.append(text.substr(position, at - position));
        position = at + 1;
        const std::string_view name = text.substr(position, holeNameLength(text, position));
        const auto hole = std::find_if(holes.begin(), holes.end(),
                                       [&](const auto& entry) { return entry.first == name; });
        if (name.empty() || hole == holes.end()) {
            // Only the "@" is consumed here, so the scan resumes right after it. With only BAR
            // known, "@FOO@BAR@" keeps "@FOO" and still fills BAR.
            result.push_back('@');
        } else {
            result.append(hole->second);
            position += name.size() + 1;
        }
    }
    return result;
}

std::string singleQuoteEscaped(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == '\'') {
            // A backslash has no effect inside single quotes, so the quote is closed, an escaped
            // one written, and the quote reopened.
            result.append(R"('\'')");
        } else {
            result.push_back(c);
        }
    }
    return result;
}

std::string backslashEscaped(std::string_view text, std::string_view special) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // One test covers both cases, so a backslash that `special` also lists is still doubled
        // just once.
        if (c == '\\' || special.find(c) != std::string_view::npos) result.push_back('\\');
        result.push_back(c);
    }
    return result;
}

std::vector<std::string> commandPath(const CommandDescription& command) {
    std::vector<std::string> path = command.superCommands;
    path.push_back(command.commandName);
    return path;
}

std::string supportFunctionPrefix(const std::vector<std::string>& path) {
    // Needs a non-empty path, which commandPath guarantees by always adding the command's own
    // name.
    return "__" + path.front();
}

std::string commandFunctionName(const std::vector<std::string>& path) {
    return concat({"_", join(path, "_")});
}

std::vector<const CommandDescription*> displayedSubcommands(const CommandDescription& command) {
    // The pointers refer into `command.subcommands` and hold only while that vector lives
    // unchanged.
    std::vector<const CommandDescription*> displayed;
    for (const CommandDescription& subcommand : command.subcommands) {
        if (subcommand.shouldDisplay) displayed.push_back(&subcommand);
    }
    return displayed;
}

}  // namespace cli
