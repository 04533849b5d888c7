#pragma once

// What the fuzz targets share: how they cut an input into fields, and reference versions of the
// text facts they check, built straight on utf8proc rather than on the code under test.

#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Stops the run so that libFuzzer keeps the input, with a line that says what went wrong.
[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "FINDING: %s\n", what);
    if (!detail.empty()) {
        std::fprintf(stderr, "  detail (%zu bytes): ", detail.size());
        for (const char byte : detail.substr(0, 2000)) {
            const auto c = static_cast<unsigned char>(byte);
            if (c >= 0x20 && c < 0x7f && c != '\\') {
                std::fputc(c, stderr);
            } else {
                std::fprintf(stderr, "\\x%02x", c);
            }
        }
        std::fputc('\n', stderr);
    }
    std::abort();
}

inline void check(bool condition, const char* what, std::string_view detail = {}) {
    if (!condition) fail(what, detail);
}

using Clusters = std::vector<std::string_view>;

// Reads the input front to back; what is not there reads as zero or empty.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t byte() {
        if (bytes_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    std::uint64_t integer(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | byte();
        return value;
    }
    std::string_view rest() const { return bytes_; }
    // The rest cut at every NUL, which no argument, environment value or line can hold.
    std::vector<std::string> fields() const {
        std::vector<std::string> result;
        if (bytes_.empty()) return result;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = bytes_.find('\0', start);
            result.emplace_back(bytes_.substr(start, end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        return result;
    }

private:
    std::string_view bytes_;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
            code = c & 0x1fu;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            code = c & 0x0fu;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            code = c & 0x07u;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xc0) != 0x80) return false;
            code = code << 6 | (t & 0x3fu);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10ffff ||
            (code >= 0xd800 && code <= 0xdfff)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Extended grapheme clusters by utf8proc's rules, continuing its state across the whole text; a
// byte that does not decode is a cluster of its own and starts the state afresh.
inline Clusters referenceClusters(std::string_view text) {
    Clusters clusters;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t at = 0;
    utf8proc_ssize_t start = 0;
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    auto cut = [&](utf8proc_ssize_t end) {
        if (end > start) {
            clusters.push_back(text.substr(static_cast<std::size_t>(start),
                                           static_cast<std::size_t>(end - start)));
        }
        start = end;
    };
    while (at < size) {
        utf8proc_int32_t code = -1;
        const utf8proc_ssize_t length = utf8proc_iterate(bytes + at, size - at, &code);
        if (length <= 0 || code < 0) {
            cut(at);
            cut(at + 1);
            ++at;
            previous = -1;
            state = 0;
            continue;
        }
        if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, code, &state)) cut(at);
        previous = code;
        at += length;
    }
    cut(at);
    return clusters;
}

}  // namespace fuzz
