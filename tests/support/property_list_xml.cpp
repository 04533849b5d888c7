#include "support/property_list_xml.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace property_list_xml {

namespace {

constexpr std::string_view base64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// --- dates ---

// The civil date of a day counted from 1970-01-01, and back (the proleptic Gregorian calendar).
struct Civil {
    std::int64_t year;
    int month;
    int day;
};

Civil civilOf(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto ofEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
    const unsigned dayOfYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const auto month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::int64_t daysOf(const Civil& date) {
    const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const auto month = static_cast<unsigned>(date.month);
    const unsigned dayOfYear =
        (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + static_cast<unsigned>(date.day) - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// A count of no sign, with zeros before it up to `width` digits.
std::string padded(std::int64_t count, std::size_t width) {
    const std::string digits = std::to_string(count);
    return std::string(width - std::min(width, digits.size()), '0') + digits;
}

// --- writing ---

std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

void append(std::string& out, const Element& element, const std::string& indent, DataLayout data) {
    const std::string& tag = element.tag;
    if (tag == "dict" || tag == "array") {
        if (element.members.empty()) {
            out += "<" + tag + "/>";
            return;
        }
        out += "<" + tag + ">\n";
        for (const auto& [key, inner] : element.members) {
            if (tag == "dict") out += indent + "\t<key>" + escaped(key) + "</key>\n";
            out += indent + "\t";
            append(out, inner, indent + "\t", data);
            out += '\n';
        }
        out += indent + "</" + tag + ">";
    } else if (tag == "true" || tag == "false") {
        out += "<" + tag + "/>";
    } else if (tag == "data" && data == DataLayout::OnALineOfItsOwn) {
        out += "<data>\n" + indent;
        if (!element.text.empty()) out += element.text + "\n" + indent;
        out += "</data>";
    } else {
        out += "<" + tag + ">" + escaped(element.text) + "</" + tag + ">";
    }
}

// --- reading ---

class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}

    std::optional<Element> document() {
        skipSpace();
        while (rest_.starts_with("<?") || rest_.starts_with("<!")) {
            const auto end = rest_.find('>');
            if (end == std::string_view::npos) return std::nullopt;
            rest_.remove_prefix(end + 1);
            skipSpace();
        }
        const auto open = tag();
        if (!open || !open->starts_with("plist")) return std::nullopt;
        auto root = value(0);
        if (!root || root->tag != "dict") return std::nullopt;
        if (tag() != "/plist") return std::nullopt;
        skipSpace();
        if (!rest_.empty()) return std::nullopt;
        return root;
    }

private:
    void skipSpace() {
        while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t' ||
                                  rest_.front() == '\n' || rest_.front() == '\r')) {
            rest_.remove_prefix(1);
        }
    }

    // The text between < and >, taken.
    std::optional<std::string> tag() {
        skipSpace();
        if (!rest_.starts_with('<')) return std::nullopt;
        const auto end = rest_.find('>');
        if (end == std::string_view::npos) return std::nullopt;
        std::string name(rest_.substr(1, end - 1));
        rest_.remove_prefix(end + 1);
        return name;
    }

    // Character data up to the closing tag of `name`, taken with it.
    std::optional<std::string> textUntilClosing(const std::string& name) {
        const std::string closing = "</" + name + ">";
        const auto end = rest_.find(closing);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view raw = rest_.substr(0, end);
        rest_.remove_prefix(end + closing.size());
        return unescaped(raw);
    }

    static std::optional<std::string> unescaped(std::string_view raw) {
        std::string out;
        while (!raw.empty()) {
            if (raw.front() == '<') return std::nullopt;
            if (raw.front() != '&') {
                out += raw.front();
                raw.remove_prefix(1);
                continue;
            }
            const auto end = raw.find(';');
            if (end == std::string_view::npos) return std::nullopt;
            const std::string_view name = raw.substr(1, end - 1);
            raw.remove_prefix(end + 1);
            if (name == "amp") {
                out += '&';
            } else if (name == "lt") {
                out += '<';
            } else if (name == "gt") {
                out += '>';
            } else if (name == "quot") {
                out += '"';
            } else if (name == "apos") {
                out += '\'';
            } else if (name.starts_with('#') && name.size() > 1) {
                const bool hex = name[1] == 'x';
                const std::string digits(name.substr(hex ? 2 : 1));
                char* last = nullptr;
                const long code = std::strtol(digits.c_str(), &last, hex ? 16 : 10);
                if (digits.empty() || *last != '\0' || code <= 0 || code > 0x10ffff) {
                    return std::nullopt;
                }
                appendUtf8(out, static_cast<std::uint32_t>(code));
            } else {
                return std::nullopt;
            }
        }
        return out;
    }

    static void appendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    std::optional<Element> value(int depth) {
        if (depth > 32) return std::nullopt;
        const auto open = tag();
        if (!open) return std::nullopt;
        Element element;
        std::string name = *open;
        const bool empty = name.ends_with('/');
        if (empty) name.pop_back();
        element.tag = name;
        if (name == "true" || name == "false") {
            return empty ? std::optional(element) : std::nullopt;
        }
        if (name == "dict" || name == "array") {
            if (empty) return element;
            while (true) {
                skipSpace();
                if (rest_.starts_with("</")) {
                    return tag() == "/" + name ? std::optional(element) : std::nullopt;
                }
                std::string key;
                if (name == "dict") {
                    if (tag() != "key") return std::nullopt;
                    auto text = textUntilClosing("key");
                    if (!text) return std::nullopt;
                    key = std::move(*text);
                }
                auto inner = value(depth + 1);
                if (!inner) return std::nullopt;
                element.members.push_back({std::move(key), std::move(*inner)});
            }
        }
        if (name != "string" && name != "date" && name != "integer" && name != "real" &&
            name != "data") {
            return std::nullopt;
        }
        if (empty) return element;
        auto text = textUntilClosing(name);
        if (!text) return std::nullopt;
        element.text = std::move(*text);
        return element;
    }

    std::string_view rest_;
};

}  // namespace

std::string document(const Element& root, DataLayout data) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    append(out, root, "", data);
    return out + "\n</plist>\n";
}

std::optional<Element> parseDocument(std::string_view text) { return Reader(text).document(); }

std::string base64(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t taken = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            group = (group << 8) | (j < taken ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        }
        for (std::size_t j = 0; j < 4; ++j) {
            out += j <= taken ? base64Digits[(group >> (18 - 6 * j)) & 0x3f] : '=';
        }
    }
    return out;
}

std::optional<std::string> fromBase64(std::string_view text) {
    std::string bytes;
    std::uint32_t group = 0;
    int bits = 0;
    bool padded = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const auto digit = base64Digits.find(c);
        if (digit == std::string_view::npos || padded) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xff);
        }
    }
    return bytes;
}

std::optional<std::string> dateText(std::int64_t seconds) {
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const std::int64_t ofDay = seconds - days * 86400;
    const Civil date = civilOf(days);
    if (date.year < 0 || date.year > 9999) return std::nullopt;
    return padded(date.year, 4) + "-" + padded(date.month, 2) + "-" + padded(date.day, 2) + "T" +
           padded(ofDay / 3600, 2) + ":" + padded(ofDay / 60 % 60, 2) + ":" +
           padded(ofDay % 60, 2) + "Z";
}

std::optional<std::int64_t> secondsOfDateText(const std::string& text) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char zone = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &year, &month, &day, &hour,
                    &minute, &second, &zone, &consumed) != 7 ||
        zone != 'Z' || static_cast<std::size_t>(consumed) != text.size() || month < 1 ||
        month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return ((daysOf({year, month, day}) * 24 + hour) * 60 + minute) * 60 + second;
}

std::optional<double> numberOfText(const std::string& text, bool integer) {
    char* end = nullptr;
    const double value = integer ? static_cast<double>(std::strtoll(text.c_str(), &end, 10))
                                 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return std::nullopt;
    return value;
}

}  // namespace property_list_xml
