#pragma once

// Text services of the interface. Every length, width and position counts user-perceived
// characters (extended grapheme clusters), one column each; only U+0020 breaks a line.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/terminal.h"

namespace cli {

struct ScreenSize {
    std::int64_t width = 80;
    std::int64_t height = 25;
};

// Width from COLUMNS, else the terminal behind standard output, else 80; height likewise
// from LINES, else the terminal, else 25. The terminal is asked only when one is missing.
ScreenSize queryScreenSize(const platform::Environment& environment,
                           const platform::Terminal& terminal);

// A whole decimal integer: an optional sign, then one or more ASCII digits, within int64.
// Nothing else is allowed around it, no blank either. A leading "+" is a sign only where the
// caller says so: users write COLUMNS=+90, but no completion script writes one.
enum class LeadingPlus { Allowed, Refused };
std::optional<std::int64_t> parseDecimal(std::string_view text, LeadingPlus plus);

// Wraps `text` to `width` behind `indent` spaces; empty when less than one column is left. A
// negative indent counts as none. One pass over the text, whatever the width.
std::string wrapText(std::string_view text, std::int64_t width, std::int64_t indent = 0);

// Puts `count` spaces in front of every non-empty line.
std::string indentLines(std::string_view text, std::int64_t count);

// Leaves the first line alone and indents every following non-empty line by `count` spaces.
std::string indentContinuationLines(std::string_view text, std::int64_t count);

// The number of extended grapheme clusters; invalid UTF-8 counts one per undecodable byte.
std::int64_t graphemeCount(std::string_view text);

// One UTF-8 sequence as RFC 3629 defines it: no overlong forms, no surrogates, nothing beyond
// U+10FFFF. `codePoint` is negative for a byte that does not start a valid sequence, which then
// counts as a unit of one byte.
struct DecodedCharacter {
    std::int32_t codePoint = -1;
    std::size_t length = 0;  // in bytes; 0 only at the end of the text
};
DecodedCharacter decodeCharacter(std::string_view text, std::size_t position);

// Whether the text is valid UTF-8 throughout.
bool isValidUtf8(std::string_view text);

// Walks a text one extended grapheme cluster at a time. A byte that does not start a valid
// UTF-8 sequence is a cluster of its own, so every text can be walked and nothing is lost.
class GraphemeCursor {
public:
    explicit GraphemeCursor(std::string_view text);

    bool atEnd() const { return position_ >= text_.size(); }
    // The byte offset of the next cluster.
    std::size_t offset() const { return position_; }
    // The next cluster, and moves past it; empty at the end.
    std::string_view next();

private:
    void decode();

    std::string_view text_;
    std::size_t position_ = 0;
    std::int32_t codePoint_ = 0;  // decoded at position_; negative: an undecodable byte
    std::size_t length_ = 0;      // its length in bytes
    std::int32_t breakState_ = 0;
};

// The clusters of a text, in order, as views into it.
std::vector<std::string_view> graphemeClusters(std::string_view text);

// The parts with `separator` between each two.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// The parts one after another, in one string. Used where a literal meets a temporary string:
// GCC 12 at -O3 warns falsely (-Wrestrict) about "'" + escaped(word) + "'".
std::string concat(std::initializer_list<std::string_view> parts);

// The full Unicode default upper-case mapping ("Straße" -> "STRASSE"); invalid bytes are kept as
// they are.
std::string toUpper(std::string_view text);

}  // namespace cli
