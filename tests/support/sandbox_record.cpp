#include "support/sandbox_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/absolute_time.h"
#include "platform/corefoundation/domain_file.h"
#include "platform/timestamp.h"
#include "support/build_parts.h"
#include "support/property_list_xml.h"
#include "support/run_program.h"

namespace testing_support {

namespace {

// The key that the date helpers plant and look up; isRewrittenFrom sets it apart from the other
// keys.
constexpr std::string_view recordKey = "lastRunDate";

// Serves the kinds whose whole content is in bytes: string, data and other. The kind alone tells
// them apart.
RecordValue withBytes(RecordValue::Kind kind, std::string bytes) {
    RecordValue value;
    value.kind = kind;
    value.bytes = std::move(bytes);
    return value;
}

// A whole number within the 53 bits that a double holds exactly: written as an integer.
bool isWholeNumber(double value) {
    // 3.0 passes and 2.5 does not. NaN fails because it is unequal to itself, and an infinity
    // fails the second test, so the cast to long long in numberText stays in range.
    return std::trunc(value) == value && std::fabs(value) < 9007199254740992.0;
}

// Gives 3.0 as "3" and 0.1 as "0.10000000000000001". The JSON writer, the property-list writer and
// describe share it, so a number looks the same in all three.
std::string numberText(double value) {
    char buffer[40];
    if (isWholeNumber(value)) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    } else {
        // Seventeen significant digits are enough for a double to be read back as the very same
        // value.
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
    }
    return buffer;
}

// --- the record file ---

std::string jsonString(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a byte of a UTF-8 sequence would be negative and count as a
        // control character below; unsigned, it passes through unchanged.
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

// The record as a single JSON object in a file. The directory is taken as given and is not created
// here.
class RecordFileRecord final : public SandboxRecord {
public:
    explicit RecordFileRecord(std::string directory)
        : path_(std::move(directory) + "/tovaline.json") {}

    // Writes a whole new object, so keys planted earlier are gone afterwards.
    void plant(const RecordEntries& entries) override {
        std::string text = "{";
        for (const auto& [key, value] : entries) {
            if (text.size() > 1) text += ',';
            text += jsonString(key) + ":" + jsonValue(value);
        }
        writeFile(path_, text + "}\n", 0600);
    }

    // Gives nothing for an absent file, for something that is no regular file, for text that does
    // not parse and for JSON that is no object. A test that must tell these apart uses stored().
    std::optional<RecordEntries> read() const override {
        if (!std::filesystem::is_regular_file(path_)) return std::nullopt;
        boost::json::error_code error;
        // With the error argument, bad JSON is reported through it and not thrown.
        const boost::json::value json = boost::json::parse(contentsOf(path_), error);
        if (error || !json.is_object()) return std::nullopt;
        RecordEntries entries;
        for (const auto& member : json.get_object()) {
            entries[std::string(member.key())] = fromJson(member.value());
        }
        return entries;
    }

    std::optional<std::string> stored() const override {
        // The link itself is looked at and not its target, so a dangling link counts as something
        // stored. The next test follows the link and so tells it as no regular file.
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
        // The old file goes first, and the callback then assigns the whole domain, so no earlier
        // key can survive beside the planted ones.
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
        // As with the record file, a dangling link is not taken for an absent file.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path_))) return std::nullopt;
        return contentsOf(path_);
    }

    void remove() override { standIn::removeDomainFile(path_); }
    std::string where() const override { return path_; }

private:
    std::string path_;
};

// --- property lists ---

namespace xml = property_list_xml;

// Whole seconds, rounded down, as a property list's date holds them; an instant beyond the years
// 0 to 9999 as the nearer end of them, as the record file's dates.
std::string plistDate(std::int64_t milliseconds) {
    const std::int64_t within =
        std::clamp(milliseconds, platform::earliestTimestamp, platform::latestTimestamp);
    return xml::dateText(within / 1000 - (within % 1000 < 0 ? 1 : 0)).value_or("");
}

xml::Element plistElement(const RecordValue& value) {
    switch (value.kind) {
        case RecordValue::Kind::Date:
            return {"date", plistDate(value.milliseconds), {}};
        case RecordValue::Kind::String:
            return {"string", value.bytes, {}};
        case RecordValue::Kind::Number:
            return {isWholeNumber(value.real) ? "integer" : "real", numberText(value.real), {}};
        case RecordValue::Kind::Boolean:
            return {value.truth ? "true" : "false", {}, {}};
        case RecordValue::Kind::Data:
            return {"data", xml::base64(value.bytes), {}};
        case RecordValue::Kind::Dictionary: {
            xml::Element dictionary{"dict", {}, {}};
            for (const auto& [key, text] : value.entries) {
                dictionary.members.push_back({key, {"string", text, {}}});
            }
            return dictionary;
        }
        case RecordValue::Kind::Other:
            break;
    }
    ADD_FAILURE() << "a property list holds no value of another kind";
    return {"string", {}, {}};
}

std::optional<RecordValue> fromPlist(const xml::Element& element) {
    if (element.tag == "date") {
        const auto seconds = xml::secondsOfDateText(element.text);
        if (!seconds) return std::nullopt;
        return RecordValue::date(*seconds * 1000);
    }
    if (element.tag == "string") return RecordValue::string(element.text);
    if (element.tag == "integer" || element.tag == "real") {
        const auto number = xml::numberOfText(element.text, element.tag == "integer");
        if (!number) return std::nullopt;
        return RecordValue::number(*number);
    }
    if (element.tag == "true" || element.tag == "false") {
        return RecordValue::boolean(element.tag == "true");
    }
    if (element.tag == "data") {
        auto bytes = xml::fromBase64(element.text);
        if (!bytes) return std::nullopt;
        return RecordValue::data(std::move(*bytes));
    }
    if (element.tag == "dict") {
        std::map<std::string, std::string> entries;
        for (const auto& [key, inner] : element.members) {
            entries[key] = inner.tag == "string" ? inner.text : "<" + inner.tag + ">" + inner.text;
        }
        return RecordValue::dictionary(std::move(entries));
    }
    return withBytes(RecordValue::Kind::Other, "<" + element.tag + ">");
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

// The date becomes the only key, since plant replaces the whole record.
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
    // The date is checked first, and its failure is handed on unchanged, since it already
    // describes the record.
    auto dated = holdsDateWithin(from, to);
    if (!dated) return dated;
    // The record can be taken without a test, because holdsDateWithin has just failed if there was
    // none.
    auto others = *read();
    auto expected = entries;
    // The date's key leaves both sides: it was checked by its range above, and entries may still
    // hold the old date, or a foreign value, under it. All other keys must be equal, with none
    // added or lost.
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
    xml::Element root{"dict", {}, {}};
    for (const auto& [key, value] : entries) root.members.push_back({key, plistElement(value)});
    // Data inline, not on a line of its own as plutil writes it: defaults import takes either.
    return xml::document(root, xml::DataLayout::Inline);
}

std::optional<RecordEntries> parsePropertyListXml(std::string_view text) {
    const auto root = xml::parseDocument(text);
    if (!root) return std::nullopt;
    RecordEntries entries;
    for (const auto& [key, element] : root->members) {
        auto value = fromPlist(element);
        if (!value) return std::nullopt;
        entries[key] = std::move(*value);
    }
    return entries;
}

}  // namespace testing_support
