#pragma once

// Unicode services of the interface: UTF-8 decoding, extended grapheme clusters (the
// user-perceived characters by which every length, width and position is counted) and the
// default upper-case mapping.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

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

// The full Unicode default upper-case mapping ("Straße" -> "STRASSE"); invalid bytes are kept as
// they are.
std::string toUpper(std::string_view text);

}  // namespace cli
