#pragma once

// Wrapping and indenting of the interface's texts. Every width counts user-perceived characters
// (extended grapheme clusters), one column each; only U+0020 breaks a line.

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// Wraps `text` to `width` behind `indent` spaces; empty when less than one column is left. A
// negative indent counts as none. One pass over the text, whatever the width.
std::string wrapText(std::string_view text, std::int64_t width, std::int64_t indent = 0);

// Puts `count` spaces in front of every non-empty line.
std::string indentLines(std::string_view text, std::int64_t count);

// Leaves the first line alone and indents every following non-empty line by `count` spaces.
std::string indentContinuationLines(std::string_view text, std::int64_t count);

}  // namespace cli
