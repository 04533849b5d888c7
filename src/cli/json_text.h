#pragma once

// JSON text for documents that people and tools both read, written as it is built: no document
// tree is made first. The same calls always give the same text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// Writes one JSON document pretty-printed: two-space indentation, one member or element a line,
// `"key" : value`, empty containers as "{}" and "[]". The writer keeps the order of the calls,
// so a document whose keys must come out in ascending order is written in that order. Strings
// are escaped where JSON requires it and nowhere else ("/" and non-ASCII characters stay).
class JsonWriter {
public:
    JsonWriter();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the member whose value comes next.
    void key(std::string_view name);
    void string(std::string_view text);
    void boolean(bool value);
    void number(std::int64_t value);

    // The document; nothing when a string or key was not valid UTF-8: such a document could not
    // be read back.
    std::optional<std::string> finish() &&;

private:
    // Before each value: the comma and line break that separate it from the previous one in its
    // container; nothing after a key or at the top level.
    void beginValue();
    void open(char bracket);
    void close(char bracket);
    void newline();
    void quoted(std::string_view text);

    std::string out_;
    std::size_t depth_ = 0;
    bool empty_ = true;  // the innermost open container has nothing in it yet
    bool afterKey_ = false;
    bool valid_ = true;
};

}  // namespace cli
