#include "property_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace darwin_stand_in {

namespace {

namespace standIn = corefoundation_stand_in;
using standIn::Value;

// Seconds from 2001-01-01T00:00:00Z, a CFDate's count, to the days and seconds of the epoch.
constexpr std::int64_t referenceSeconds = 978307200;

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

std::optional<std::string> dateText(double absoluteTime) {
    if (!(std::fabs(absoluteTime) < 3e11)) return std::nullopt;
    const auto seconds = static_cast<std::int64_t>(std::floor(absoluteTime)) + referenceSeconds;
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const std::int64_t ofDay = seconds - days * 86400;
    const Civil date = civilOf(days);
    if (date.year < 0 || date.year > 9999) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<long long>(ofDay / 3600), static_cast<long long>(ofDay / 60 % 60),
                  static_cast<long long>(ofDay % 60));
    return text;
}

std::optional<double> absoluteTimeOfText(const std::string& text) {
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
    const std::int64_t seconds =
        ((daysOf({year, month, day}) * 24 + hour) * 60 + minute) * 60 + second;
    return static_cast<double>(seconds - referenceSeconds);
}

constexpr std::string_view base64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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
    bool ended = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '=') {
            ended = true;
            continue;
        }
        const auto digit = base64Digits.find(c);
        if (digit == std::string_view::npos || ended) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xff);
        }
    }
    return bytes;
}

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

bool appendValue(std::string& out, const Value& value, const std::string& indent);

bool appendDictionary(std::string& out, const std::vector<standIn::Entry>& entries,
                      const std::string& indent) {
    if (entries.empty()) {
        out += "<dict/>";
        return true;
    }
    out += "<dict>\n";
    for (const auto& [key, inner] : entries) {
        out += indent + "\t<key>" + escaped(key) + "</key>\n" + indent + "\t";
        if (!appendValue(out, inner, indent + "\t")) return false;
        out += '\n';
    }
    out += indent + "</dict>";
    return true;
}

bool appendValue(std::string& out, const Value& value, const std::string& indent) {
    switch (value.kind) {
        case Value::Kind::Date: {
            const auto text = dateText(value.number);
            if (!text) return false;
            out += "<date>" + *text + "</date>";
            return true;
        }
        case Value::Kind::String:
            out += "<string>" + escaped(value.bytes) + "</string>";
            return true;
        case Value::Kind::Number: {
            char text[40];
            if (std::trunc(value.number) == value.number && std::fabs(value.number) < 9e15) {
                std::snprintf(text, sizeof text, "<integer>%lld</integer>",
                              static_cast<long long>(value.number));
            } else if (std::isfinite(value.number)) {
                std::snprintf(text, sizeof text, "<real>%.17g</real>", value.number);
            } else {
                return false;
            }
            out += text;
            return true;
        }
        case Value::Kind::Boolean:
            out += value.boolean ? "<true/>" : "<false/>";
            return true;
        case Value::Kind::Data:
            out += "<data>\n" + indent;
            if (!value.bytes.empty()) out += base64(value.bytes) + "\n" + indent;
            out += "</data>";
            return true;
        case Value::Kind::Dictionary:
            return appendDictionary(out, value.entries, indent);
    }
    return false;
}

// --- reading XML ---

struct Node {
    std::string tag;
    std::string text;
    std::vector<standIn::Entry> entries;
};

class XmlReader {
public:
    explicit XmlReader(std::string_view text) : rest_(text) {}

    std::optional<Domain> document() {
        skipSpace();
        while (rest_.starts_with("<?") || rest_.starts_with("<!")) {
            const auto end = rest_.find('>');
            if (end == std::string_view::npos) return std::nullopt;
            rest_.remove_prefix(end + 1);
            skipSpace();
        }
        const auto open = tag();
        if (!open || !open->starts_with("plist")) return std::nullopt;
        const auto root = value(0);
        if (!root || root->kind != Value::Kind::Dictionary) return std::nullopt;
        if (tag() != "/plist") return std::nullopt;
        skipSpace();
        if (!rest_.empty()) return std::nullopt;
        Domain domain;
        for (const auto& [key, inner] : root->entries) domain[key] = inner;
        return domain;
    }

private:
    void skipSpace() {
        while (!rest_.empty() && std::string_view(" \t\r\n").find(rest_.front()) != rest_.npos) {
            rest_.remove_prefix(1);
        }
    }

    std::optional<std::string> tag() {
        skipSpace();
        if (!rest_.starts_with('<')) return std::nullopt;
        const auto end = rest_.find('>');
        if (end == std::string_view::npos) return std::nullopt;
        std::string name(rest_.substr(1, end - 1));
        rest_.remove_prefix(end + 1);
        return name;
    }

    std::optional<std::string> textUntil(const std::string& name) {
        const std::string closing = "</" + name + ">";
        const auto end = rest_.find(closing);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view raw = rest_.substr(0, end);
        rest_.remove_prefix(end + closing.size());
        std::string out;
        while (!raw.empty()) {
            if (raw.front() == '<') return std::nullopt;
            if (raw.front() != '&') {
                out += raw.front();
                raw.remove_prefix(1);
                continue;
            }
            const auto semicolon = raw.find(';');
            if (semicolon == std::string_view::npos) return std::nullopt;
            const std::string entity(raw.substr(1, semicolon - 1));
            raw.remove_prefix(semicolon + 1);
            if (!appendEntity(out, entity)) return std::nullopt;
        }
        return out;
    }

    static bool appendEntity(std::string& out, const std::string& entity) {
        if (entity == "amp") {
            out += '&';
        } else if (entity == "lt") {
            out += '<';
        } else if (entity == "gt") {
            out += '>';
        } else if (entity == "quot") {
            out += '"';
        } else if (entity == "apos") {
            out += '\'';
        } else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            char* end = nullptr;
            const long code = std::strtol(entity.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
            if (*end != '\0' || code <= 0 || code > 0x10ffff) return false;
            const auto unit = static_cast<std::uint32_t>(code);
            if (unit < 0x80) {
                out += static_cast<char>(unit);
            } else if (unit < 0x800) {
                out += static_cast<char>(0xc0 | (unit >> 6));
                out += static_cast<char>(0x80 | (unit & 0x3f));
            } else if (unit < 0x10000) {
                out += static_cast<char>(0xe0 | (unit >> 12));
                out += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
                out += static_cast<char>(0x80 | (unit & 0x3f));
            } else {
                out += static_cast<char>(0xf0 | (unit >> 18));
                out += static_cast<char>(0x80 | ((unit >> 12) & 0x3f));
                out += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
                out += static_cast<char>(0x80 | (unit & 0x3f));
            }
        } else {
            return false;
        }
        return true;
    }

    std::optional<Value> value(int depth) {
        if (depth > 32) return std::nullopt;
        auto open = tag();
        if (!open) return std::nullopt;
        const bool empty = open->ends_with('/');
        if (empty) open->pop_back();
        const std::string& name = *open;
        if (name == "true" || name == "false") {
            if (!empty) return std::nullopt;
            return standIn::boolean(name == "true");
        }
        if (name == "dict") {
            std::vector<standIn::Entry> entries;
            while (!empty) {
                skipSpace();
                if (rest_.starts_with("</")) {
                    if (tag() != "/dict") return std::nullopt;
                    break;
                }
                if (tag() != "key") return std::nullopt;
                auto key = textUntil("key");
                if (!key) return std::nullopt;
                auto inner = value(depth + 1);
                if (!inner) return std::nullopt;
                entries.push_back({std::move(*key), std::move(*inner)});
            }
            return standIn::dictionary(std::move(entries));
        }
        std::optional<std::string> text = std::string();
        if (!empty) text = textUntil(name);
        if (!text) return std::nullopt;
        if (name == "string") return standIn::string(std::move(*text));
        if (name == "data") {
            auto bytes = fromBase64(*text);
            if (!bytes) return std::nullopt;
            return standIn::data(std::move(*bytes));
        }
        if (name == "date") {
            const auto time = absoluteTimeOfText(*text);
            if (!time) return std::nullopt;
            return standIn::date(*time);
        }
        if (name == "integer" || name == "real") {
            char* end = nullptr;
            const double number = name == "integer"
                                      ? static_cast<double>(std::strtoll(text->c_str(), &end, 10))
                                      : std::strtod(text->c_str(), &end);
            if (text->empty() || *end != '\0') return std::nullopt;
            return standIn::number(number);
        }
        // An array, or no value of a property list at all.
        return std::nullopt;
    }

    std::string_view rest_;
};

}  // namespace

std::optional<std::string> xmlPropertyList(const Domain& domain) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    std::vector<standIn::Entry> entries;
    for (const auto& [key, value] : domain) entries.push_back({key, value});
    if (!appendDictionary(out, entries, "")) return std::nullopt;
    return out + "\n</plist>\n";
}

std::string binaryPropertyList(const Domain& domain) { return standIn::formatDomain(domain); }

std::optional<Domain> parsePropertyList(std::string_view text) {
    if (auto domain = standIn::parseDomain(text)) return domain;
    return XmlReader(text).document();
}

}  // namespace darwin_stand_in
