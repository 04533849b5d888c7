#include "support/sandbox_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/absolute_time.h"
#include "platform/corefoundation/domain_file.h"
#include "platform/timestamp.h"
#include "support/build_parts.h"
#include "support/run_program.h"

namespace testing_support {

namespace {

constexpr std::string_view recordKey = "lastRunDate";

RecordValue withBytes(RecordValue::Kind kind, std::string bytes) {
    RecordValue value;
    value.kind = kind;
    value.bytes = std::move(bytes);
    return value;
}

// A whole number within the 53 bits that a double holds exactly: written as an integer.
bool isWholeNumber(double value) {
    return std::trunc(value) == value && std::fabs(value) < 9007199254740992.0;
}

std::string numberText(double value) {
    char buffer[40];
    if (isWholeNumber(value)) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
    }
    return buffer;
}

// --- the record file ---

std::string jsonString(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += digits[byte >> 4];
            out += digits[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string jsonValue(const RecordValue& value) {
    switch (value.kind) {
        case RecordValue::Kind::Date:
            return jsonString(platform::formatTimestamp(value.milliseconds));
        case RecordValue::Kind::String:
            return jsonString(value.bytes);
        case RecordValue::Kind::Number:
            EXPECT_TRUE(std::isfinite(value.real)) << "JSON has no such number";
            return numberText(value.real);
        case RecordValue::Kind::Boolean:
            return value.truth ? "true" : "false";
        case RecordValue::Kind::Data: {
            std::string list = "[";
            for (const char c : value.bytes) {
                if (list.size() > 1) list += ',';
                list += std::to_string(static_cast<unsigned char>(c));
            }
            return list + "]";
        }
        case RecordValue::Kind::Dictionary: {
            std::string object = "{";
            for (const auto& [key, text] : value.entries) {
                if (object.size() > 1) object += ',';
                object += jsonString(key) + ":" + jsonString(text);
            }
            return object + "}";
        }
        case RecordValue::Kind::Other:
            return value.bytes;
    }
    return "null";
}

RecordValue fromJson(const boost::json::value& json) {
    if (const auto* text = json.if_string()) {
        const std::string_view view(text->data(), text->size());
        if (const auto instant = platform::parseTimestamp(view)) return RecordValue::date(*instant);
        return RecordValue::string(std::string(view));
    }
    if (json.is_number()) return RecordValue::number(json.to_number<double>());
    if (const auto* truth = json.if_bool()) return RecordValue::boolean(*truth);
    if (const auto* object = json.if_object()) {
        std::map<std::string, std::string> entries;
        for (const auto& member : *object) {
            const auto* text = member.value().if_string();
            entries[std::string(member.key())] = text != nullptr
                                                     ? std::string(text->data(), text->size())
                                                     : boost::json::serialize(member.value());
        }
        return RecordValue::dictionary(std::move(entries));
    }
    if (const auto* list = json.if_array()) {
        std::string bytes;
        for (const auto& item : *list) {
            const auto* byte = item.if_int64();
            if (byte == nullptr || *byte < 0 || *byte > 255) {
                return withBytes(RecordValue::Kind::Other, boost::json::serialize(json));
            }
            bytes += static_cast<char>(*byte);
        }
        return RecordValue::data(std::move(bytes));
    }
    return withBytes(RecordValue::Kind::Other, boost::json::serialize(json));
}

class RecordFileRecord final : public SandboxRecord {
public:
    explicit RecordFileRecord(std::string directory)
        : path_(std::move(directory) + "/tovaline.json") {}

    void plant(const RecordEntries& entries) override {
        std::string text = "{";
        for (const auto& [key, value] : entries) {
            if (text.size() > 1) text += ',';
            text += jsonString(key) + ":" + jsonValue(value);
        }
        writeFile(path_, text + "}\n", 0600);
    }

    std::optional<RecordEntries> read() const override {
        if (!std::filesystem::is_regular_file(path_)) return std::nullopt;
        boost::json::error_code error;
        const boost::json::value json = boost::json::parse(contentsOf(path_), error);
        if (error || !json.is_object()) return std::nullopt;
        RecordEntries entries;
        for (const auto& member : json.get_object()) {
            entries[std::string(member.key())] = fromJson(member.value());
        }
        return entries;
    }

    std::optional<std::string> stored() const override {
        const auto status = std::filesystem::symlink_status(path_);
        if (!std::filesystem::exists(status)) return std::nullopt;
        // Something of another kind (a FIFO, a link to a device) is not read, which could take
        // for ever; it is told by its kind.
        if (!std::filesystem::is_regular_file(path_)) {
            return "no regular file, of type " +
                   std::to_string(static_cast<int>(std::filesystem::status(path_).type()));
        }
        return contentsOf(path_);
    }

    void remove() override { std::filesystem::remove(path_); }
    std::string where() const override { return path_; }

private:
    std::string path_;
};

// --- the stand-in's domain ---

namespace standIn = corefoundation_stand_in;

standIn::Value toStandIn(const RecordValue& value) {
    switch (value.kind) {
        case RecordValue::Kind::Date:
            return standIn::date(platform::absoluteTimeOf(value.milliseconds));
        case RecordValue::Kind::String:
            return standIn::string(value.bytes);
        case RecordValue::Kind::Number:
            return standIn::number(value.real);
        case RecordValue::Kind::Boolean:
            return standIn::boolean(value.truth);
        case RecordValue::Kind::Data:
            return standIn::data(value.bytes);
        case RecordValue::Kind::Dictionary: {
            std::vector<standIn::Entry> entries;
            for (const auto& [key, text] : value.entries) {
                entries.push_back({key, standIn::string(text)});
            }
            return standIn::dictionary(std::move(entries));
        }
        case RecordValue::Kind::Other:
            break;
    }
    ADD_FAILURE() << "a domain holds no value of another kind";
    return standIn::string(value.bytes);
}

RecordValue fromStandIn(const standIn::Value& value) {
    using Kind = standIn::Value::Kind;
    switch (value.kind) {
        case Kind::Date:
            if (const auto instant = platform::millisecondsOfAbsoluteTime(value.number)) {
                return RecordValue::date(*instant);
            }
            break;
        case Kind::String:
            return RecordValue::string(value.bytes);
        case Kind::Number:
            return RecordValue::number(value.number);
        case Kind::Boolean:
            return RecordValue::boolean(value.boolean);
        case Kind::Data:
            return RecordValue::data(value.bytes);
        case Kind::Dictionary: {
            std::map<std::string, std::string> entries;
            for (const auto& [key, inner] : value.entries) {
                entries[key] = inner.kind == Kind::String ? inner.bytes
                                                          : standIn::formatDomain({{key, inner}});
            }
            return RecordValue::dictionary(std::move(entries));
        }
    }
    // A date out of any calendar's reach (NaN, infinite).
    return withBytes(RecordValue::Kind::Other, standIn::formatDomain({{"", value}}));
}

class StandInRecord final : public SandboxRecord {
public:
    explicit StandInRecord(const std::string& domain)
        : path_(standIn::domainFilePath(standIn::userDirectory(), domain).value_or(domain)) {}

    void plant(const RecordEntries& entries) override {
        remove();
        standIn::Domain domain;
        for (const auto& [key, value] : entries) domain[key] = toStandIn(value);
        EXPECT_TRUE(
            standIn::changeDomainFile(path_, [&](standIn::Domain& stored) { stored = domain; }))
            << "cannot write " << path_;
    }

    std::optional<RecordEntries> read() const override {
        const auto file = standIn::readDomainFile(path_);
        if (file.state != standIn::DomainFile::State::Read) return std::nullopt;
        RecordEntries entries;
        for (const auto& [key, value] : file.domain) entries[key] = fromStandIn(value);
        return entries;
    }

    std::optional<std::string> stored() const override {
        if (!std::filesystem::exists(std::filesystem::symlink_status(path_))) return std::nullopt;
        return contentsOf(path_);
    }

    void remove() override { standIn::removeDomainFile(path_); }
    std::string where() const override { return path_; }

private:
    std::string path_;
};

// --- property lists ---

std::string escapedXml(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

constexpr std::string_view base64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            group = (group << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        }
        for (std::size_t j = 0; j < 4; ++j) {
            out += j <= n ? base64Digits[(group >> (18 - 6 * j)) & 0x3f] : '=';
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

// Whole seconds, rounded down, as a property list's date holds them.
std::string plistDate(std::int64_t milliseconds) {
    const std::int64_t seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    std::string text = platform::formatTimestamp(seconds * 1000);  // ...T07:14:03.000Z
    return text.substr(0, text.size() - 5) + "Z";
}

std::string plistValue(const RecordValue& value, const std::string& indent) {
    switch (value.kind) {
        case RecordValue::Kind::Date:
            return "<date>" + plistDate(value.milliseconds) + "</date>";
        case RecordValue::Kind::String:
            return "<string>" + escapedXml(value.bytes) + "</string>";
        case RecordValue::Kind::Number:
            return isWholeNumber(value.real) ? "<integer>" + numberText(value.real) + "</integer>"
                                             : "<real>" + numberText(value.real) + "</real>";
        case RecordValue::Kind::Boolean:
            return value.truth ? "<true/>" : "<false/>";
        case RecordValue::Kind::Data:
            return "<data>" + base64(value.bytes) + "</data>";
        case RecordValue::Kind::Dictionary: {
            if (value.entries.empty()) return "<dict/>";
            std::string out = "<dict>\n";
            for (const auto& [key, text] : value.entries) {
                out += indent + "\t<key>" + escapedXml(key) + "</key>\n";
                out += indent + "\t<string>" + escapedXml(text) + "</string>\n";
            }
            return out + indent + "</dict>";
        }
        case RecordValue::Kind::Other:
            break;
    }
    ADD_FAILURE() << "a property list holds no value of another kind";
    return "<string/>";
}

struct PlistEntry;

// A property list's value as the reader meets it.
struct PlistNode {
    std::string tag;                  // dict, array, string, date, integer, real, true, false, data
    std::string text;                 // the character data of a leaf, entities resolved
    std::vector<PlistEntry> entries;  // a dict's, or an array's with empty keys
};

struct PlistEntry {
    std::string key;
    PlistNode node;
};

class PlistReader {
public:
    explicit PlistReader(std::string_view text) : rest_(text) {}

    std::optional<PlistNode> document() {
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
        skipSpace();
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

    std::optional<PlistNode> value(int depth) {
        if (depth > 32) return std::nullopt;
        const auto open = tag();
        if (!open) return std::nullopt;
        PlistNode node;
        std::string name = *open;
        const bool empty = name.ends_with('/');
        if (empty) name.pop_back();
        node.tag = name;
        if (name == "true" || name == "false") return empty ? std::optional(node) : std::nullopt;
        if (name == "dict" || name == "array") {
            if (empty) return node;
            while (true) {
                skipSpace();
                if (rest_.starts_with("</")) {
                    return tag() == "/" + name ? std::optional(node) : std::nullopt;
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
                node.entries.push_back({std::move(key), std::move(*inner)});
            }
        }
        if (name != "string" && name != "date" && name != "integer" && name != "real" &&
            name != "data") {
            return std::nullopt;
        }
        if (empty) return node;
        auto text = textUntilClosing(name);
        if (!text) return std::nullopt;
        node.text = std::move(*text);
        return node;
    }

    std::string_view rest_;
};

std::optional<double> plistNumber(const std::string& text, bool integer) {
    char* end = nullptr;
    const double value = integer ? static_cast<double>(std::strtoll(text.c_str(), &end, 10))
                                 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return std::nullopt;
    return value;
}

std::optional<RecordValue> fromPlist(const PlistNode& node) {
    if (node.tag == "date") {
        const auto instant = platform::parseTimestamp(node.text);
        if (!instant) return std::nullopt;
        return RecordValue::date(*instant);
    }
    if (node.tag == "string") return RecordValue::string(node.text);
    if (node.tag == "integer" || node.tag == "real") {
        const auto number = plistNumber(node.text, node.tag == "integer");
        if (!number) return std::nullopt;
        return RecordValue::number(*number);
    }
    if (node.tag == "true" || node.tag == "false") return RecordValue::boolean(node.tag == "true");
    if (node.tag == "data") {
        auto bytes = fromBase64(node.text);
        if (!bytes) return std::nullopt;
        return RecordValue::data(std::move(*bytes));
    }
    if (node.tag == "dict") {
        std::map<std::string, std::string> entries;
        for (const auto& [key, inner] : node.entries) {
            entries[key] = inner.tag == "string" ? inner.text : "<" + inner.tag + ">" + inner.text;
        }
        return RecordValue::dictionary(std::move(entries));
    }
    return withBytes(RecordValue::Kind::Other, "<" + node.tag + ">");
}

// Whether a record is there is read from what the domain holds, not from the status of `defaults
// export`, which may well be 0 for a domain that does not exist.
class UserDefaultsRecord final : public SandboxRecord {
public:
    UserDefaultsRecord(std::string domain, std::string scratch)
        : domain_(std::move(domain)), scratch_(std::move(scratch)) {
        std::filesystem::create_directories(scratch_);
    }

    void plant(const RecordEntries& entries) override {
        remove();
        const std::string list = scratch_ + "/planted.plist";
        writeFile(list, propertyListXml(entries), 0600);
        const auto imported = defaults({"import", domain_, list});
        EXPECT_EQ(imported.status, 0) << "defaults import: " << imported.err;
    }

    std::optional<RecordEntries> read() const override { return exported().entries; }

    std::optional<std::string> stored() const override {
        auto found = exported();
        if (!found.entries) return std::nullopt;
        return std::move(found.bytes);
    }

    void remove() override { defaults({"delete", domain_}); }
    bool keepsAnEmptyRecord() const override { return false; }
    std::int64_t resolution() const override { return 1000; }
    std::string where() const override { return "the user-defaults domain " + domain_; }

private:
    struct Export {
        std::string bytes;                     // the binary property list: a date's every bit
        std::optional<RecordEntries> entries;  // nothing without a key, or no property list
    };

    Export exported() const {
        const std::string binary = scratch_ + "/exported.plist";
        const std::string xml = scratch_ + "/exported.xml";
        std::filesystem::remove(binary);
        std::filesystem::remove(xml);
        if (defaults({"export", domain_, binary}).status != 0) return {};
        Export found{contentsOf(binary), std::nullopt};
        std::filesystem::copy_file(binary, xml);
        ProgramRun convert;
        convert.program = TOVALINE_PLUTIL_COMMAND;
        convert.arguments = {"-convert", "xml1", xml};
        if (runProgram(convert).status != 0) return found;
        found.entries = parsePropertyListXml(contentsOf(xml));
        if (found.entries && found.entries->empty()) found.entries.reset();
        return found;
    }

    // In the test process's own environment: the user's daemon serves the domain whatever it
    // says.
    ProgramResult defaults(std::vector<std::string> arguments) const {
        ProgramRun run;
        run.program = TOVALINE_DEFAULTS_COMMAND;
        run.arguments = std::move(arguments);
        return runProgram(run);
    }

    std::string domain_;
    std::string scratch_;
};

}  // namespace

RecordValue RecordValue::date(std::int64_t milliseconds) {
    RecordValue value;
    value.kind = Kind::Date;
    value.milliseconds = milliseconds;
    return value;
}

RecordValue RecordValue::string(std::string text) {
    return withBytes(Kind::String, std::move(text));
}

RecordValue RecordValue::number(double number) {
    RecordValue value;
    value.kind = Kind::Number;
    value.real = number;
    return value;
}

RecordValue RecordValue::boolean(bool truth) {
    RecordValue value;
    value.kind = Kind::Boolean;
    value.truth = truth;
    return value;
}

RecordValue RecordValue::data(std::string bytes) { return withBytes(Kind::Data, std::move(bytes)); }

RecordValue RecordValue::dictionary(std::map<std::string, std::string> entries) {
    RecordValue value;
    value.kind = Kind::Dictionary;
    value.entries = std::move(entries);
    return value;
}

std::string describe(const RecordEntries& entries) {
    std::string out = "{";
    for (const auto& [key, value] : entries) {
        if (out.size() > 1) out += ", ";
        out += key + ": ";
        switch (value.kind) {
            case RecordValue::Kind::Date:
                out += "date " + platform::formatTimestamp(value.milliseconds);
                break;
            case RecordValue::Kind::String:
                out += "string " + jsonString(value.bytes);
                break;
            case RecordValue::Kind::Number:
                out += "number " + numberText(value.real);
                break;
            case RecordValue::Kind::Boolean:
                out += value.truth ? "boolean true" : "boolean false";
                break;
            case RecordValue::Kind::Data:
                out += "data of " + std::to_string(value.bytes.size()) + " bytes";
                break;
            case RecordValue::Kind::Dictionary:
                out += "dictionary of " + std::to_string(value.entries.size()) + " entries";
                break;
            case RecordValue::Kind::Other:
                out += "other " + value.bytes;
                break;
        }
    }
    return out + "}";
}

void SandboxRecord::plantDate(std::int64_t milliseconds) {
    plant({{std::string(recordKey), RecordValue::date(milliseconds)}});
}

void SandboxRecord::plantForeign(const RecordValue& value) {
    EXPECT_NE(value.kind, RecordValue::Kind::Date) << "a date is no foreign value";
    plant({{std::string(recordKey), value}});
}

std::optional<std::int64_t> SandboxRecord::storedDate() const {
    const auto entries = read();
    if (!entries) return std::nullopt;
    const auto found = entries->find(std::string(recordKey));
    if (found == entries->end() || found->second.kind != RecordValue::Kind::Date) {
        return std::nullopt;
    }
    return found->second.milliseconds;
}

::testing::AssertionResult SandboxRecord::holdsDateWithin(std::int64_t from,
                                                          std::int64_t to) const {
    const auto entries = read();
    if (!entries) return ::testing::AssertionFailure() << "no record in " << where();
    const auto date = storedDate();
    // A store that keeps whole seconds gives back `from` rounded down.
    if (!date || *date < from - resolution() + 1 || *date > to) {
        return ::testing::AssertionFailure()
               << "no date within " << platform::formatTimestamp(from) << " and "
               << platform::formatTimestamp(to) << " in " << where() << ": " << describe(*entries);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SandboxRecord::isRewrittenFrom(const RecordEntries& entries,
                                                          std::int64_t from,
                                                          std::int64_t to) const {
    auto dated = holdsDateWithin(from, to);
    if (!dated) return dated;
    auto others = *read();
    auto expected = entries;
    others.erase(std::string(recordKey));
    expected.erase(std::string(recordKey));
    if (others != expected) {
        return ::testing::AssertionFailure() << "the other keys of " << where() << " are "
                                             << describe(others) << ", not " << describe(expected);
    }
    return ::testing::AssertionSuccess();
}

std::unique_ptr<SandboxRecord> recordFileIn(std::string stateDirectory) {
    return std::make_unique<RecordFileRecord>(std::move(stateDirectory));
}

std::unique_ptr<SandboxRecord> standInDomain(std::string domain) {
    return std::make_unique<StandInRecord>(std::move(domain));
}

std::unique_ptr<SandboxRecord> userDefaults(std::string domain, std::string scratch) {
    EXPECT_TRUE(macParts) << "no `defaults` without the Mac's parts";
    return std::make_unique<UserDefaultsRecord>(std::move(domain), std::move(scratch));
}

std::unique_ptr<SandboxRecord> recordOfThisBuild(const std::string& domain,
                                                 const std::string& stateDirectory,
                                                 const std::string& scratch) {
    if (macParts) return userDefaults(domain, scratch);
    return recordFileIn(stateDirectory);
}

std::string propertyListXml(const RecordEntries& entries) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (entries.empty()) {
        out += "<dict/>\n";
    } else {
        out += "<dict>\n";
        for (const auto& [key, value] : entries) {
            out += "\t<key>" + escapedXml(key) + "</key>\n";
            out += "\t" + plistValue(value, "\t") + "\n";
        }
        out += "</dict>\n";
    }
    return out + "</plist>\n";
}

std::optional<RecordEntries> parsePropertyListXml(std::string_view text) {
    auto root = PlistReader(text).document();
    if (!root) return std::nullopt;
    RecordEntries entries;
    for (const auto& [key, node] : root->entries) {
        auto value = fromPlist(node);
        if (!value) return std::nullopt;
        entries[key] = std::move(*value);
    }
    return entries;
}

}  // namespace testing_support
