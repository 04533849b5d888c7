#include "cli/json_text.h"

#include <charconv>

#include "cli/unicode.h"

namespace cli {

// The dumps are a few kilobytes: one allocation instead of a dozen as they grow.
JsonWriter::JsonWriter() { out_.reserve(4096); }

void JsonWriter::newline() {
    out_ += '\n';
    out_.append(depth_ * 2, ' ');
}

void JsonWriter::beginValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ == 0) return;
    if (!empty_) out_ += ',';
    empty_ = false;
    newline();
}

void JsonWriter::open(char bracket) {
    beginValue();
    out_ += bracket;
    ++depth_;
    empty_ = true;
}

// A container that got something ends on a line of its own. Either way the container around it
// now has a value.
void JsonWriter::close(char bracket) {
    --depth_;
    if (!empty_) newline();
    out_ += bracket;
    empty_ = false;
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::key(std::string_view name) {
    beginValue();
    quoted(name);
    out_ += " : ";
    afterKey_ = true;
}

void JsonWriter::string(std::string_view text) {
    beginValue();
    quoted(text);
}

void JsonWriter::boolean(bool value) {
    beginValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::number(std::int64_t value) {
    beginValue();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
}

// The characters between two that need an escape are appended as one run. Checked for UTF-8 on
// the way: only a byte outside ASCII starts a sequence that needs decoding.
void JsonWriter::quoted(std::string_view text) {
    out_ += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const DecodedCharacter character = decodeCharacter(text, i);
            if (character.codePoint < 0) valid_ = false;
            i += character.length - 1;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default: {
                constexpr char hex[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out_.append(escape, sizeof escape);
            }
        }
    }
    out_.append(text.substr(run));
    out_ += '"';
}

std::optional<std::string> JsonWriter::finish() && {
    if (!valid_) return std::nullopt;
    return std::move(out_);
}

}  // namespace cli
