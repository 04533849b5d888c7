/*
 * Measures, wraps, indents, joins and upper-cases text, and works out the screen size from
 * environment variables and the terminal. Decoding is the base: decodeCharacter yields a code
 * point or an undecodable byte, GraphemeCursor groups these into clusters, and wrapText measures
 * its lines in those clusters. Wrapped and indented lines go through a LineWriter, which puts in
 * the line feeds and the indent. Offsets into a text are bytes while widths are cluster counts, so
 * wrapText tracks both for each place where it may cut. Cursors and writers live within one call,
 * so no state is carried from one call to the next.
 */
#include "cli/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>

namespace cli {

namespace {

// One entry of the included table, which is an array of this type, so the struct has to be defined
// before the include. Only the first `length` elements of `mapped` are used.
struct SpecialCasing {
    char32_t code;
    unsigned char length;
    char32_t mapped[3];
};

#include "cli/special_casing_table.inc"

// ---------------------------------------------------------------------------------------------
// Screen size

std::optional<std::int64_t> readDimension(const platform::Environment& environment,
                                          std::string_view name) {
    // An unset variable and one that is not a whole decimal number both give nothing, so the
    // caller falls back to its next source. Zero and negative numbers do parse and are passed on
    // as they are.
    const std::optional<std::string> value = environment.get(name);
    if (!value) return std::nullopt;
    return parseDecimal(*value, LeadingPlus::Allowed);
}

// ---------------------------------------------------------------------------------------------
// Lines

// A line break is U+000A as a character of its own. The only cluster that holds a line feed
// together with something else is CR LF, so a line feed not preceded by a carriage return is
// exactly a line break.
bool isLineBreakAt(std::string_view text, std::size_t i) {
    return text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
}

// Skips the line feeds that belong to a CR LF: in "a\r\nb\nc" the search from 0 passes offset 2
// and returns 4. The test looks at the byte before the line feed even when that byte lies before
// `from`, so a search may start in the middle of a CR LF.
std::size_t findLineBreak(std::string_view text, std::size_t from) {
    for (std::size_t i = text.find('\n', from); i != std::string_view::npos;
         i = text.find('\n', i + 1)) {
        if (isLineBreakAt(text, i)) return i;
    }
    return std::string_view::npos;
}

// Without the test a negative count would turn into a huge unsigned number in the cast.
std::size_t clampCount(std::int64_t count) {
    return count <= 0 ? 0 : static_cast<std::size_t>(count);
}

// Collects output lines: each line after the first starts after a line feed, and every
// non-empty line gets the indent.
class LineWriter {
public:
    // Keeps a reference to the output, so the string must outlive the writer.
    LineWriter(std::string& out, std::size_t indent) : out_(out), indent_(indent) {}

    // The line feed goes in front of a line and not behind it, so the output gets no extra one at
    // the end. An empty line still gets its line feed but no spaces. `line` should hold no line
    // break itself, since the text after it would miss its indent; addSplit is for such text.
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
        // The rest after the last break is added even when empty, so n breaks give n + 1 lines and
        // a final line feed survives: "a\n" becomes "a" and an empty line.
        add(text.substr(start));
    }

private:
    std::string& out_;
    std::size_t indent_;
    // Stays false across calls, so pieces added by separate calls to add and addSplit are still
    // parted by one line feed.
    bool first_ = true;
};

// ---------------------------------------------------------------------------------------------
// Case mapping

// The full mapping of SpecialCasing.txt for the code point, when it has one.
const SpecialCasing* specialUpperCase(char32_t code) {
    const auto* begin = std::begin(kSpecialUpperCase);
    const auto* end = std::end(kSpecialUpperCase);
    // The binary search needs the table sorted by ascending `code`. It stops at the first entry
    // not below the code point, which may be a different one or the end, hence the check that
    // follows.
    const SpecialCasing* found = std::lower_bound(
        begin, end, code, [](const SpecialCasing& entry, char32_t c) { return entry.code < c; });
    return found != end && found->code == code ? found : nullptr;
}

void appendCodePoint(std::string& out, utf8proc_int32_t codePoint) {
    std::array<utf8proc_uint8_t, 4> buffer{};
    // Writes at most four bytes, which is the size of the buffer, and returns how many; the count
    // is 0 for a code point that cannot be encoded, and then nothing is appended.
    const utf8proc_ssize_t length = utf8proc_encode_char(codePoint, buffer.data());
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ScreenSize queryScreenSize(const platform::Environment& environment,
                           const platform::Terminal& terminal) {
    const std::optional<std::int64_t> userWidth = readDimension(environment, "COLUMNS");
    const std::optional<std::int64_t> userHeight = readDimension(environment, "LINES");
    std::optional<std::int64_t> reportedWidth;
    std::optional<std::int64_t> reportedHeight;
    // Each dimension is settled by itself: with COLUMNS=100, no LINES and a terminal of 120 by 40,
    // the result is 100 by 40.
    if (!userWidth || !userHeight) {
        if (const std::optional<platform::WindowSize> size = terminal.windowSize()) {
            // A reported 0 counts as unknown, so the default applies instead of a screen without
            // columns or rows.
            if (size->columns != 0) reportedWidth = size->columns;
            if (size->rows != 0) reportedHeight = size->rows;
        }
    }
    ScreenSize result;
    result.width = userWidth.value_or(reportedWidth.value_or(80));
    result.height = userHeight.value_or(reportedHeight.value_or(25));
    return result;
}

// ---------------------------------------------------------------------------------------------

std::optional<std::int64_t> parseDecimal(std::string_view text, LeadingPlus plus) {
    bool negative = false;
    // A refused "+" is left in place and then fails the digit test below. Only one sign is taken
    // off, so "--5" fails there too.
    if (!text.empty() &&
        (text.front() == '-' || (text.front() == '+' && plus == LeadingPlus::Allowed))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Catches the empty text as well as a sign with nothing behind it.
    if (text.empty()) return std::nullopt;
    constexpr std::uint64_t kMaxPositive =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative range reaches one further than the positive one, so the magnitude is collected
    // unsigned and the limit depends on the sign.
    const std::uint64_t limit = negative ? kMaxPositive + 1 : kMaxPositive;
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests magnitude * 10 + digit > limit without computing a product that could overflow.
        // For a positive number with 922337203685477580 collected so far, a 7 passes because
        // (limit - 7) / 10 is that same number, while an 8 gives ...579 and is refused.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    // The magnitude of the minimum does not fit in int64, so it cannot be made by negating a
    // positive value and is returned directly.
    if (magnitude == kMaxPositive + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
}

// ---------------------------------------------------------------------------------------------

DecodedCharacter decodeCharacter(std::string_view text, std::size_t position) {
    // The default result has length 0, which tells the end apart from an undecodable byte, whose
    // length is 1.
    if (position >= text.size()) return {};
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) return {byte, 1};
    utf8proc_int32_t codePoint = 0;
    // The remaining size is passed along, so a sequence cut off by the end of the text is reported
    // as an error and not read beyond it.
    const utf8proc_ssize_t length =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + position),
                         static_cast<utf8proc_ssize_t>(text.size() - position), &codePoint);
    if (length <= 0) return {-1, 1};
    return {codePoint, static_cast<std::size_t>(length)};
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCharacter character = decodeCharacter(text, i);
        if (character.codePoint < 0) return false;
        // The length is at least 1 while `i` is inside the text, so the loop ends.
        i += character.length;
    }
    return true;
}

// Decodes the first character at once, because next() expects the character at position_ to be
// decoded already. The cursor holds only a view, so the text must outlive it.
GraphemeCursor::GraphemeCursor(std::string_view text) : text_(text) { decode(); }

void GraphemeCursor::decode() {
    const DecodedCharacter character = decodeCharacter(text_, position_);
    // At the end the old code point and length stay; next() tests atEnd() before it uses them.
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
    // Each round takes in the current character, then decodes the following one to decide whether
    // the cluster goes on. For "e", U+0301, "a" the accent joins the "e" and the "a" ends the
    // cluster, which is three bytes long. The character that ended it stays decoded for the next
    // call.
    while (true) {
        const std::int32_t previous = codePoint_;
        position_ += length_;
        if (atEnd()) break;
        decode();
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
        // The state also carries over to the next call, so neighbouring characters are judged in
        // one unbroken sequence across clusters.
        if (utf8proc_grapheme_break_stateful(previous, codePoint_, &breakState_)) break;
    }
    return text_.substr(start, position_ - start);
}

std::vector<std::string_view> graphemeClusters(std::string_view text) {
    std::vector<std::string_view> clusters;
    // A cluster takes at least one byte, so the byte count is an upper bound and the vector never
    // grows again.
    clusters.reserve(text.size());
    GraphemeCursor cursor(text);
    while (!cursor.atEnd()) clusters.push_back(cursor.next());
    return clusters;
}

std::int64_t graphemeCount(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        // In ASCII text each byte is a cluster except that CR LF counts once: "a\r\nb" has 4 bytes
        // and one pair, so 3 clusters.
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

// ---------------------------------------------------------------------------------------------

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
    // Only a guess, room for about four indents; the cap keeps a huge indent from inflating the
    // reservation.
    out.reserve(text.size() + std::min<std::size_t>(indentWidth, 64) * 4);
    LineWriter lines(out, indentWidth);

    constexpr std::size_t kNone = std::string_view::npos;
    GraphemeCursor scan(text);
    std::uint64_t scanIndex = 0;  // clusters passed by `scan`
    std::size_t lineStart = 0;    // byte offset of the current position
    std::uint64_t lineStartIndex = 0;
    std::size_t lastBreak = kNone;
    std::uint64_t lastBreakIndex = 0;
    std::size_t lastSpace = kNone;
    std::uint64_t lastSpaceIndex = 0;

    auto advance = [&]() -> std::string_view {
        // Taken before next(), which moves the offset past the cluster.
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

        // A break wins over a later space. Offsets before lineStart belong to lines already
        // written and are ignored. With 7 columns, "ab\ncd ef" first writes "ab", and scanning
        // resumes where it stopped.
        if (lastBreak != kNone && lastBreak >= lineStart) {
            lines.addSplit(text.substr(lineStart, lastBreak - lineStart));
            lineStart = lastBreak + 1;
            lineStartIndex = lastBreakIndex + 1;
            continue;
        }
        if (scan.atEnd()) {
            lines.add(text.substr(lineStart));
            break;
        }
        // The space itself must lie within the scanned width: with 6 columns, "aaa bb cc" gives
        // "aaa" and "bb cc". The space is dropped, one byte and one cluster.
        if (lastSpace != kNone && lastSpace >= lineStart) {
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
        // advance() has just set lastSpace to the space that ended the loop.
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
    // Keeps the first line with its line feed; indentLines starts a new writer, which adds none in
    // front.
    std::string out(text.substr(0, lineBreak + 1));
    out += indentLines(text.substr(lineBreak + 1), count);
    return out;
}

// ---------------------------------------------------------------------------------------------

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) result.append(separator);
        result.append(parts[i]);
    }
    return result;
}

std::string concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts) text.append(part);
    return text;
}

std::string toUpper(std::string_view text) {
    std::string out;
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
        // The table comes first because utf8proc_toupper returns a single code point and cannot
        // give "SS" for "ß".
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
