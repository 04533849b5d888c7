#include "cli/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace cli {

namespace {

// Element type of the table included below, so it must be defined first; `length` says how many
// elements of `mapped` count.
struct SpecialCasing {
    char32_t code;
    unsigned char length;
    char32_t mapped[3];
};

#include "cli/special_casing_table.inc"

// The full mapping of SpecialCasing.txt for the code point, when it has one.
const SpecialCasing* specialUpperCase(char32_t code) {
    const auto* begin = std::begin(specialUpperCaseTable);
    const auto* end = std::end(specialUpperCaseTable);
    const SpecialCasing* found = std::lower_bound(
        begin, end, code, [](const SpecialCasing& entry, char32_t c) { return entry.code < c; });
    return found != end && found->code == code ? found : nullptr;
}

void appendCodePoint(std::string& out, utf8proc_int32_t codePoint) {
    std::array<utf8proc_uint8_t, 4> buffer{};
    const utf8proc_ssize_t length = utf8proc_encode_char(codePoint, buffer.data());
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
}

}  // namespace

DecodedCharacter decodeCharacter(std::string_view text, std::size_t position) {
    if (position >= text.size()) return {};
    // Plain char may be signed, and a byte from 0x80 up would then look negative and pass the
    // ASCII test.
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) return {byte, 1};
    utf8proc_int32_t codePoint = 0;
    const utf8proc_ssize_t length =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + position),
                         static_cast<utf8proc_ssize_t>(text.size() - position), &codePoint);
    // utf8proc reports malformed input with a negative result; a length of 1 lets callers step
    // over just that byte and try again at the next.
    if (length <= 0) return {-1, 1};
    return {codePoint, static_cast<std::size_t>(length)};
}

GraphemeCursor::GraphemeCursor(std::string_view text) : text_(text) { decode(); }

// Keeps codePoint_ and length_ in step with position_, so it has to run after each move that does
// not reach the end.
void GraphemeCursor::decode() {
    const DecodedCharacter character = decodeCharacter(text_, position_);
    if (character.length == 0) return;
    codePoint_ = character.codePoint;
    length_ = character.length;
}

std::string_view GraphemeCursor::next() {
    const std::size_t start = position_;
    if (atEnd()) return {};
    if (codePoint_ < 0) {
        // An undecodable byte stands alone; what follows starts afresh.
        position_ += 1;
        breakState_ = 0;
        decode();
        return text_.substr(start, 1);
    }
    while (true) {
        const std::int32_t previous = codePoint_;
        position_ += length_;
        if (atEnd()) break;
        decode();
        // The undecodable byte is not part of this cluster; the next call finds it already decoded
        // and returns it alone.
        if (codePoint_ < 0) break;
        if (previous < 0x80) {
            // Between two ASCII characters only CR LF holds together. After an ASCII
            // character no earlier context (emoji sequences, regional-indicator pairs) can
            // matter, so the segmentation state starts afresh.
            breakState_ = 0;
            if (codePoint_ < 0x80) {
                if (previous == '\r' && codePoint_ == '\n') continue;
                break;
            }
        }
        // Looks at the pair and at what came before it, which the state records; two regional
        // indicators form one flag, but a third starts a new cluster.
        if (utf8proc_grapheme_break_stateful(previous, codePoint_, &breakState_)) break;
    }
    return text_.substr(start, position_ - start);
}

std::vector<std::string_view> graphemeClusters(std::string_view text) {
    // The views point into the caller's text and are valid only as long as its storage.
    std::vector<std::string_view> clusters;
    clusters.reserve(text.size());
    GraphemeCursor cursor(text);
    while (!cursor.atEnd()) clusters.push_back(cursor.next());
    return clusters;
}

std::int64_t graphemeCount(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // An empty text takes this path too and gives 0.
    if (ascii) {
        std::int64_t count = static_cast<std::int64_t>(text.size());
        for (std::size_t i = text.find("\r\n"); i != std::string_view::npos;
             i = text.find("\r\n", i + 2)) {
            --count;
        }
        return count;
    }
    std::int64_t count = 0;
    GraphemeCursor cursor(text);
    while (!cursor.atEnd()) {
        cursor.next();
        ++count;
    }
    return count;
}

std::string toUpper(std::string_view text) {
    std::string out;
    // A first estimate only, since a mapping can change the number of bytes.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
            ++i;
            continue;
        }
        const auto [codePoint, length] = decodeCharacter(text, i);
        if (codePoint < 0) {
            out.push_back(c);  // kept byte for byte
            ++i;
            continue;
        }
        i += length;
        // A table entry may replace one code point by several, so it takes precedence over the
        // one-to-one mapping of utf8proc_toupper, which returns characters without an upper-case
        // form unchanged.
        if (const SpecialCasing* entry = specialUpperCase(static_cast<char32_t>(codePoint))) {
            for (unsigned k = 0; k < entry->length; ++k) {
                appendCodePoint(out, static_cast<utf8proc_int32_t>(entry->mapped[k]));
            }
        } else {
            appendCodePoint(out, utf8proc_toupper(codePoint));
        }
    }
    return out;
}

}  // namespace cli
