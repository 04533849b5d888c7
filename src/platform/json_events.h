#pragma once

#include <boost/json/basic_parser.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Event handler base for boost::json::basic_parser: accepts every event and keeps the nesting
// depth (0 outside any container, 1 inside the top-level one). Handlers derive from it and hide
// the events they care about.
struct JsonEvents {
    using error_code = boost::json::error_code;
    using string_view = boost::json::string_view;

    static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

    std::size_t depth = 0;

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_array_begin(error_code&) {
        ++depth;
        return true;
    }
    bool on_array_end(std::size_t, error_code&) {
        --depth;
        return true;
    }
    bool on_object_begin(error_code&) {
        ++depth;
        return true;
    }
    bool on_object_end(std::size_t, error_code&) {
        --depth;
        return true;
    }
    bool on_string_part(string_view, std::size_t, error_code&) { return true; }
    bool on_string(string_view, std::size_t, error_code&) { return true; }
    bool on_key_part(string_view, std::size_t, error_code&) { return true; }
    bool on_key(string_view, std::size_t, error_code&) { return true; }
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t, string_view, error_code&) { return true; }
    bool on_uint64(std::uint64_t, string_view, error_code&) { return true; }
    bool on_double(double, string_view, error_code&) { return true; }
    bool on_bool(bool, error_code&) { return true; }
    bool on_null(error_code&) { return true; }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }
};

// Collects a key that may arrive in parts, up to a small size: enough to recognise the few
// names that matter, without storing a long foreign key.
class SmallKey {
public:
    void append(std::string_view part) {
        if (overflow_ || part.size() > sizeof buffer_ - size_) {
            overflow_ = true;
            return;
        }
        for (char c : part) buffer_[size_++] = c;
    }
    bool equals(std::string_view name) const {
        return !overflow_ && std::string_view(buffer_, size_) == name;
    }
    void clear() {
        size_ = 0;
        overflow_ = false;
    }

private:
    char buffer_[32] = {};
    std::size_t size_ = 0;
    bool overflow_ = false;
};

// For readers that look for a few members of a top-level object: whether the document is an
// object at all, and the key of a member of it, collected from its parts. A reader calls
// `valueBegins` at the start of every array and object, and its own on_key completes `key` at
// depth 1, looks at it and clears it. Every scalar value (string, number, Boolean, null) comes to
// one hook, the reader's `onScalar`, once its start has been noted; a reader hides on_string as
// well when it wants the string itself.
template <class Reader>
struct TopLevelMemberEvents : JsonEvents {
    bool topLevelIsObject = false;
    SmallKey key;

    void valueBegins(bool isObject) {
        if (depth == 0 && !sawTopLevel_) {
            sawTopLevel_ = true;
            topLevelIsObject = isObject;
        }
    }
    bool on_key_part(string_view part, std::size_t, error_code&) {
        if (depth == 1) key.append(std::string_view(part.data(), part.size()));
        return true;
    }

    bool on_string(string_view, std::size_t, error_code&) { return scalar(); }
    bool on_int64(std::int64_t, string_view, error_code&) { return scalar(); }
    bool on_uint64(std::uint64_t, string_view, error_code&) { return scalar(); }
    bool on_double(double, string_view, error_code&) { return scalar(); }
    bool on_bool(bool, error_code&) { return scalar(); }
    bool on_null(error_code&) { return scalar(); }

    // A scalar value begins at `depth`; nothing more to do unless the reader says so.
    void onScalar() {}

private:
    bool scalar() {
        valueBegins(false);
        static_cast<Reader&>(*this).onScalar();
        return true;
    }

    bool sawTopLevel_ = false;
};

// The parser settings of every document read here: nesting deeper than `maxDepth` is refused
// rather than followed.
inline boost::json::parse_options parseOptions(std::size_t maxDepth) {
    boost::json::parse_options options;
    options.max_depth = maxDepth;
    return options;
}

// Whether only JSON white space follows a complete document.
inline bool onlyWhiteSpace(std::string_view rest) {
    for (char c : rest) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

}  // namespace platform
