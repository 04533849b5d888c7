#include "cli/wrapping.h"

#include <algorithm>
#include <cstddef>

#include "cli/unicode.h"

namespace cli {

namespace {

// A line break is U+000A as a character of its own. The only cluster that holds a line feed
// together with something else is CR LF, so a line feed not preceded by a carriage return is
// exactly a line break.
bool isLineBreakAt(std::string_view text, std::size_t i) {
    return text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
}

std::size_t findLineBreak(std::string_view text, std::size_t from) {
    for (std::size_t i = text.find('\n', from); i != std::string_view::npos;
         i = text.find('\n', i + 1)) {
        if (isLineBreakAt(text, i)) return i;
    }
    return std::string_view::npos;
}

std::size_t clampCount(std::int64_t count) {
    return count <= 0 ? 0 : static_cast<std::size_t>(count);
}

// Collects output lines: each line after the first starts after a line feed, and every
// non-empty line gets the indent.
class LineWriter {
public:
    LineWriter(std::string& out, std::size_t indent) : out_(out), indent_(indent) {}

    void add(std::string_view line) {
        if (!first_) out_.push_back('\n');
        first_ = false;
        if (!line.empty()) out_.append(indent_, ' ');
        out_.append(line);
    }

    // Adds `text` split at its line breaks, each piece a line of its own.
    void addSplit(std::string_view text) {
        std::size_t start = 0;
        for (std::size_t i = findLineBreak(text, 0); i != std::string_view::npos;
             i = findLineBreak(text, i + 1)) {
            add(text.substr(start, i - start));
            start = i + 1;
        }
        add(text.substr(start));
    }

private:
    std::string& out_;
    std::size_t indent_;
    bool first_ = true;
};

}  // namespace

// One pass over the text: a look-ahead cursor runs at most one available width ahead of the
// current line start and remembers the last line break and the last space it passed, so
// every step is decided without going back over the text.
std::string wrapText(std::string_view text, std::int64_t width, std::int64_t indent) {
    // A negative indent puts no spaces in front, and the available width is the width.
    const std::int64_t effectiveIndent = std::max<std::int64_t>(indent, 0);
    if (width <= effectiveIndent) return {};  // less than one column; no subtraction overflows
    const auto available =
        static_cast<std::uint64_t>(width) - static_cast<std::uint64_t>(effectiveIndent);

    std::string out;
    const auto indentWidth = static_cast<std::size_t>(effectiveIndent);
    out.reserve(text.size() + std::min<std::size_t>(indentWidth, 64) * 4);
    LineWriter lines(out, indentWidth);

    constexpr std::size_t none = std::string_view::npos;
    GraphemeCursor scan(text);
    std::uint64_t scanIndex = 0;  // clusters passed by `scan`
    std::size_t lineStart = 0;    // byte offset of the current position
    std::uint64_t lineStartIndex = 0;
    std::size_t lastBreak = none;
    std::uint64_t lastBreakIndex = 0;
    std::size_t lastSpace = none;
    std::uint64_t lastSpaceIndex = 0;

    auto advance = [&]() -> std::string_view {
        const std::size_t at = scan.offset();
        const std::string_view cluster = scan.next();
        if (cluster == "\n") {
            lastBreak = at;
            lastBreakIndex = scanIndex;
        } else if (cluster == " ") {
            lastSpace = at;
            lastSpaceIndex = scanIndex;
        }
        ++scanIndex;
        return cluster;
    };

    while (true) {
        while (!scan.atEnd() && scanIndex - lineStartIndex < available) advance();

        if (lastBreak != none && lastBreak >= lineStart) {
            lines.addSplit(text.substr(lineStart, lastBreak - lineStart));
            lineStart = lastBreak + 1;
            lineStartIndex = lastBreakIndex + 1;
            continue;
        }
        if (scan.atEnd()) {
            lines.add(text.substr(lineStart));
            break;
        }
        if (lastSpace != none && lastSpace >= lineStart) {
            lines.add(text.substr(lineStart, lastSpace - lineStart));
            lineStart = lastSpace + 1;
            lineStartIndex = lastSpaceIndex + 1;
            continue;
        }
        // A word longer than the line: it is never cut, so the line runs on to the next space.
        // Line breaks met on the way still end lines of their own, each indented.
        bool foundSpace = false;
        while (!scan.atEnd()) {
            if (advance() == " ") {
                foundSpace = true;
                break;
            }
        }
        if (!foundSpace) {
            lines.addSplit(text.substr(lineStart));
            break;
        }
        lines.addSplit(text.substr(lineStart, lastSpace - lineStart));
        lineStart = lastSpace + 1;
        lineStartIndex = lastSpaceIndex + 1;
    }
    return out;
}

std::string indentLines(std::string_view text, std::int64_t count) {
    std::string out;
    out.reserve(text.size() + std::min<std::size_t>(clampCount(count), 64) * 4);
    LineWriter lines(out, clampCount(count));
    lines.addSplit(text);
    return out;
}

std::string indentContinuationLines(std::string_view text, std::int64_t count) {
    const std::size_t lineBreak = findLineBreak(text, 0);
    if (lineBreak == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, lineBreak + 1));
    out += indentLines(text.substr(lineBreak + 1), count);
    return out;
}

}  // namespace cli
