// The text services with arbitrary text and widths. Wrapping and indenting are compared with
// plain, slow versions written from their rules over grapheme clusters; the results must match
// byte for byte and keep the properties every caller relies on.
//
// Input: 8 bytes width, 8 bytes indent (both signed 64-bit, big-endian), then the text.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "cli/suggestion.h"
#include "cli/unicode.h"
#include "cli/wrapping.h"
#include "fuzz_support.h"

namespace {

using fuzz::Clusters;

std::string join(const Clusters& clusters, std::size_t begin, std::size_t end) {
    std::string text;
    for (std::size_t i = begin; i < end; ++i) text += clusters[i];
    return text;
}

// Lines of a range, cut at every line break.
void addSplit(const Clusters& c, std::size_t begin, std::size_t end,
              std::vector<std::string>& out) {
    std::string line;
    for (std::size_t i = begin; i < end; ++i) {
        if (c[i] == "\n") {
            out.push_back(line);
            line.clear();
        } else {
            line += c[i];
        }
    }
    out.push_back(line);
}

std::string joinIndented(const std::vector<std::string>& lines, std::size_t indent) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        if (!lines[i].empty()) out.append(indent, ' ');
        out += lines[i];
    }
    return out;
}

// The wrapping rules step by step: a chunk of the available width, cut at its last line break,
// else ending the text, else at its last space, else a word longer than a line running on to
// the next space. Line breaks inside such a long line end lines of their own.
std::vector<std::string> referenceWrapLines(std::string_view text, std::uint64_t available) {
    const Clusters c = fuzz::referenceClusters(text);
    const std::size_t n = c.size();
    std::vector<std::string> lines;
    std::size_t position = 0;
    while (true) {
        const std::size_t end =
            position + static_cast<std::size_t>(std::min<std::uint64_t>(available, n - position));
        std::size_t lastBreak = n;
        std::size_t lastSpace = n;
        for (std::size_t i = position; i < end; ++i) {
            if (c[i] == "\n") lastBreak = i;
            if (c[i] == " ") lastSpace = i;
        }
        if (lastBreak != n) {
            addSplit(c, position, lastBreak, lines);
            position = lastBreak + 1;
            continue;
        }
        if (end == n) {
            addSplit(c, position, n, lines);
            break;
        }
        if (lastSpace != n) {
            addSplit(c, position, lastSpace, lines);
            position = lastSpace + 1;
            continue;
        }
        std::size_t nextSpace = end;
        while (nextSpace < n && c[nextSpace] != " ") ++nextSpace;
        addSplit(c, position, nextSpace, lines);
        if (nextSpace == n) break;
        position = nextSpace + 1;
    }
    return lines;
}

std::string referenceIndentLines(std::string_view text, std::int64_t count) {
    const Clusters c = fuzz::referenceClusters(text);
    std::vector<std::string> lines;
    addSplit(c, 0, c.size(), lines);
    return joinIndented(lines, count > 0 ? static_cast<std::size_t>(count) : 0);
}

std::string referenceIndentContinuationLines(std::string_view text, std::int64_t count) {
    const Clusters c = fuzz::referenceClusters(text);
    const auto lineBreak = std::find(c.begin(), c.end(), std::string_view("\n"));
    if (lineBreak == c.end()) return std::string(text);
    const auto first = static_cast<std::size_t>(lineBreak - c.begin());
    return join(c, 0, first + 1) + referenceIndentLines(join(c, first + 1, c.size()), count);
}

std::size_t referenceEditDistance(std::string_view a, std::string_view b) {
    const Clusters x = fuzz::referenceClusters(a);
    const Clusters y = fuzz::referenceClusters(b);
    std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
    for (std::size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t substitution = d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, substitution});
        }
    }
    return d[x.size()][y.size()];
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// Widths near the edges of the type are where arithmetic goes wrong; small ones are where
// wrapping does. Most inputs pick a small width; some take the raw 64 bits.
std::int64_t shapeWidth(std::uint64_t raw) {
    switch (raw >> 62) {
        case 0:
        case 1:
            return static_cast<std::int64_t>(raw % 64);
        case 2:
            return static_cast<std::int64_t>(raw % 400) - 100;
        default:
            return static_cast<std::int64_t>(raw);
    }
}

// Indents are small in every caller; one of millions of spaces per line is no text anyone
// could hold.
constexpr std::int64_t largestIndent = 1 << 16;

void checkWrap(std::string_view text, std::int64_t width, std::int64_t indent) {
    const std::int64_t effectiveIndent = std::max<std::int64_t>(indent, 0);
    if (effectiveIndent > largestIndent && width > effectiveIndent) return;
    const std::string wrapped = cli::wrapText(text, width, indent);
    if (width <= effectiveIndent) {
        fuzz::check(wrapped.empty(), "wrapText: less than one column left gives text", wrapped);
        return;
    }
    const auto available =
        static_cast<std::uint64_t>(width) - static_cast<std::uint64_t>(effectiveIndent);
    const auto indentWidth = static_cast<std::size_t>(effectiveIndent);

    const std::vector<std::string> lines = referenceWrapLines(text, available);
    fuzz::check(wrapped == joinIndented(lines, indentWidth), "wrapText differs from the rules",
                wrapped);

    // Each line, the indent taken off: no longer than the available width unless it holds no
    // space (one word, never cut); and every cluster of the text is in a line, except the one
    // line break or space between two lines.
    std::int64_t clusters = 0;
    for (const std::string& line : lines) {
        const std::int64_t length = cli::graphemeCount(line);
        clusters += length;
        if (static_cast<std::uint64_t>(length) > available) {
            const Clusters c = fuzz::referenceClusters(line);
            fuzz::check(std::find(c.begin(), c.end(), std::string_view(" ")) == c.end(),
                        "wrapText: a line with a space is longer than the width", line);
        }
    }
    clusters += static_cast<std::int64_t>(lines.size()) - 1;
    fuzz::check(clusters == cli::graphemeCount(text), "wrapText lost or added characters", wrapped);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::int64_t width = shapeWidth(input.integer(8));
    const std::int64_t indent = shapeWidth(input.integer(8));
    const std::string_view text = input.rest();

    const fuzz::Clusters clusters = fuzz::referenceClusters(text);
    fuzz::check(cli::graphemeCount(text) == static_cast<std::int64_t>(clusters.size()),
                "graphemeCount differs from utf8proc's segmentation", text);
    cli::GraphemeCursor cursor(text);
    for (std::string_view expected : clusters) {
        fuzz::check(cursor.next() == expected, "GraphemeCursor differs from utf8proc", text);
    }
    fuzz::check(cursor.atEnd(), "GraphemeCursor does not end with the text", text);

    checkWrap(text, width, indent);

    if (indent <= largestIndent) {
        fuzz::check(cli::indentLines(text, indent) == referenceIndentLines(text, indent),
                    "indentLines differs", text);
        fuzz::check(cli::indentContinuationLines(text, indent) ==
                        referenceIndentContinuationLines(text, indent),
                    "indentContinuationLines differs", text);
    }

    // The edit distance between the two halves of the text, cut at a cluster boundary.
    const std::size_t half = clusters.size() / 2;
    const std::string a = join(clusters, 0, half);
    const std::string b = join(clusters, half, clusters.size());
    if (clusters.size() <= 600) {
        const std::size_t distance = cli::editDistance(a, b);
        fuzz::check(distance == referenceEditDistance(a, b), "editDistance differs", text);
        fuzz::check(distance == cli::editDistance(b, a), "editDistance is not symmetric", text);
        fuzz::check(cli::editDistance(a, a) == 0, "editDistance of a text to itself", text);
    }

    const std::string upper = cli::toUpper(text);
    if (fuzz::isValidUtf8(text)) {
        fuzz::check(fuzz::isValidUtf8(upper), "toUpper makes invalid UTF-8", text);
    }
    if (isAscii(text)) {
        std::string asciiUpper(text);
        for (char& ch : asciiUpper) {
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        }
        fuzz::check(upper == asciiUpper, "toUpper of ASCII", text);
    }
    return 0;
}
