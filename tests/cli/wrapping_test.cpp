#include "cli/wrapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli::indentContinuationLines;
using cli::indentLines;
using cli::wrapText;

constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();

constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();

std::string spaces(std::size_t count) { return std::string(count, ' '); }

TEST(WrapText, FollowsTheBreakingRules) {
    const std::string sentence = "Kill any stuck job first and run unattended.";
    struct Case {
        std::string text;
        std::int64_t width;
        std::int64_t indent;
        std::string expected;
    };
    const Case cases[] = {
        {sentence, 69, 26,
         spaces(26) + "Kill any stuck job first and run\n" + spaces(26) + "unattended."},
        {sentence, 70, 26, spaces(26) + sentence},
        {"Show help information.", 48, 26, spaces(26) + "Show help information."},
        {"Show help information.", 47, 26,
         spaces(26) + "Show help\n" + spaces(26) + "information."},
        // A word longer than the line is never cut.
        {"abcdefgh ab", 4, 0, "abcdefgh\nab"},
        {"abcdefgh", 3, 0, "abcdefgh"},
        // A line broken at a space leaves that space's column unused.
        {"ab cd ef", 5, 0, "ab\ncd ef"},
        {"ab cd ef", 6, 0, "ab cd\nef"},
        // Line breaks end lines; empty lines get no indent.
        {"abc\n", 10, 2, "  abc\n"},
        {"a\n\nb", 10, 2, "  a\n\n  b"},
        {"\n", 10, 2, "\n"},
        {"one two\nthree four five", 10, 1, " one two\n three\n four five"},
        // Only the space breaks at a break; other spaces stay where they are.
        {"a   b", 3, 0, "a \n b"},
        {"a\tb\tc d", 4, 0, "a\tb\tc\nd"},
        // The text fits: one line.
        {"fits", 80, 0, "fits"},
        {"", 80, 3, ""},
        {"", 1, 0, ""},
        // An overlong word running into a line break: each piece still gets the indent.
        {"abcdefgh\nxy z", 6, 2, "  abcdefgh\n  xy\n  z"},
        {"abcdefgh\nxy", 6, 2, "  abcdefgh\n  xy"},
        // CR LF is one character and no line break.
        {"ab\r\ncd", 80, 1, " ab\r\ncd"},
        // Counting in characters: two-byte letters, combining accents, emoji sequences.
        {"\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9", 4, 0,
         "\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9\xc3\xa9\xc3\xa9"},
        {"e\xcc\x81"
         "e\xcc\x81 ab",
         5, 0,
         "e\xcc\x81"
         "e\xcc\x81 ab"},
        {"\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x87\xab\xf0\x9f\x87\xb7 x", 4, 0,
         "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x87\xab\xf0\x9f\x87\xb7 x"},
        // A space with a combining mark on it is no space.
        {"ab \xcc\x81"
         "cd",
         5, 0,
         "ab \xcc\x81"
         "cd"},
        // Undecodable bytes count one each and come back unchanged.
        {"\xff\xfe\xfd ab", 4, 0, "\xff\xfe\xfd\nab"},
        {"\xe2\x82 ab", 3, 0, "\xe2\x82\nab"},
        // A negative indent puts nothing in front.
        {"ab cd", 4, -3, "ab\ncd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\" width " + std::to_string(c.width) + " indent " +
                     std::to_string(c.indent));
        EXPECT_EQ(wrapText(c.text, c.width, c.indent), c.expected);
    }
}

TEST(WrapText, EmptyWhenLessThanOneColumnIsLeftWhateverTheWidth) {
    struct Case {
        std::int64_t width;
        std::int64_t indent;
    };
    const Case cases[] = {{0, 0},       {-1, 0},    {-5, 0},     {26, 26},
                          {20, 26},     {least, 0}, {least, 26}, {least, most},
                          {most, most}, {0, most},  {least, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " indent " + std::to_string(c.indent));
        EXPECT_EQ(wrapText("Show help information.", c.width, c.indent), "");
    }
}

TEST(WrapText, HandlesTheLargestWidths) {
    EXPECT_EQ(wrapText("a b c", most), "a b c");
    EXPECT_EQ(wrapText("a b c", most, 4), "    a b c");
    EXPECT_EQ(wrapText("a b c", most, -1), "a b c");
    EXPECT_EQ(wrapText("a b c", most, least), "a b c");
    EXPECT_EQ(wrapText("a b\nc", most, 2), "  a b\n  c");
}

TEST(WrapText, KeepsLongTextsIntact) {
    // A long text of short words and line breaks, at the widest and at a narrow width: every
    // word survives, in order, and no line outgrows the available width.
    std::string text;
    for (int i = 0; i < 200000; ++i) text += (i % 97 == 0) ? "word\n" : "word ";
    EXPECT_EQ(wrapText(text, most), text);

    const std::string wrapped = wrapText(text, 23, 3);
    std::istringstream lines(wrapped);
    std::string line;
    std::size_t words = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        ASSERT_LE(line.size(), 23u);
        ASSERT_EQ(line.substr(0, 3), "   ");
        for (std::size_t at = line.find("word"); at != std::string::npos;
             at = line.find("word", at + 4)) {
            ++words;
        }
    }
    EXPECT_EQ(words, 200000u);

    // One endless word.
    const std::string word(1000000, 'x');
    EXPECT_EQ(wrapText(word, 10, 2), "  " + word);
}

// The wrapping rules written out as directly as they read, over a text already cut into
// characters, to compare the one-pass wrapper with.
std::string referenceWrap(const std::vector<std::string>& chars, std::int64_t width,
                          std::int64_t indent) {
    const std::int64_t available = width - indent;
    if (available < 1) return {};
    const auto size = chars.size();
    std::vector<std::string> lines;
    auto join = [&](std::size_t from, std::size_t to) {
        std::string s;
        for (std::size_t i = from; i < to; ++i) s += chars[i];
        return s;
    };
    auto splitInto = [&](std::size_t from, std::size_t to) {
        std::size_t start = from;
        for (std::size_t i = from; i < to; ++i) {
            if (chars[i] == "\n") {
                lines.push_back(join(start, i));
                start = i + 1;
            }
        }
        lines.push_back(join(start, to));
    };
    std::size_t position = 0;
    while (true) {
        const std::size_t end = std::min(size, position + static_cast<std::size_t>(available));
        std::optional<std::size_t> lastBreak;
        std::optional<std::size_t> lastSpace;
        for (std::size_t i = position; i < end; ++i) {
            if (chars[i] == "\n") lastBreak = i;
            if (chars[i] == " ") lastSpace = i;
        }
        if (lastBreak) {
            splitInto(position, *lastBreak);
            position = *lastBreak + 1;
        } else if (end == size) {
            lines.push_back(join(position, size));
            break;
        } else if (lastSpace) {
            lines.push_back(join(position, *lastSpace));
            position = *lastSpace + 1;
        } else {
            std::size_t next = end;
            while (next < size && chars[next] != " ") ++next;
            if (next == size) {
                splitInto(position, size);
                break;
            }
            splitInto(position, next);
            position = next + 1;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) out += '\n';
        if (!lines[i].empty()) out += spaces(static_cast<std::size_t>(indent)) + lines[i];
    }
    return out;
}

TEST(WrapText, AgreesWithTheRulesOnRandomTexts) {
    // Characters of one, two and three bytes and with combining marks, so that character
    // and byte positions differ.
    const std::vector<std::string> alphabet = {
        "a", "b", " ", " ", "\n", "\xc3\xa9", "e\xcc\x81", "\xe2\x82\xac", "c"};
    std::mt19937 random(20240607);
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::string> chars;
        const auto length = random() % 30;
        for (unsigned i = 0; i < length; ++i) chars.push_back(alphabet[random() % alphabet.size()]);
        std::string text;
        for (const std::string& c : chars) text += c;
        const auto width = static_cast<std::int64_t>(random() % 14);
        const auto indent = static_cast<std::int64_t>(random() % 4);
        ASSERT_EQ(wrapText(text, width, indent), referenceWrap(chars, width, indent))
            << "text \"" << text << "\" width " << width << " indent " << indent;
    }
}

// ---------------------------------------------------------------------------------------------
// Indenting

TEST(IndentLines, IndentsNonEmptyLinesOnly) {
    struct Case {
        std::string text;
        std::int64_t count;
        std::string lines;
        std::string continuation;
    };
    const Case cases[] = {
        {"x\ny\n\nz", 7, "       x\n       y\n\n       z", "x\n       y\n\n       z"},
        {"a\n", 2, "  a\n", "a\n"},
        {"a\nb\n", 2, "  a\n  b\n", "a\n  b\n"},
        {"", 4, "", ""},
        {"\n", 4, "\n", "\n"},
        {"single", 3, "   single", "single"},
        {"a\nb", 0, "a\nb", "a\nb"},
        {"a\nb", -2, "a\nb", "a\nb"},
        {"a\r\nb", 2, "  a\r\nb", "a\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(indentLines(c.text, c.count), c.lines);
        EXPECT_EQ(indentContinuationLines(c.text, c.count), c.continuation);
    }
}

}  // namespace
