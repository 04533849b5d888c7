#include "property_list.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "support/property_list_xml.h"

namespace darwin_stand_in {

namespace {

namespace standIn = corefoundation_stand_in;
namespace xml = property_list_xml;
using standIn::Value;

// Seconds from 2001-01-01T00:00:00Z, a CFDate's count, to the days and seconds of the epoch.
constexpr std::int64_t referenceSeconds = 978307200;

std::optional<xml::Element> elementOf(const Value& value);

std::optional<xml::Element> dictionaryOf(const std::vector<standIn::Entry>& entries) {
    xml::Element dictionary{"dict", {}, {}};
    for (const auto& [key, inner] : entries) {
        auto element = elementOf(inner);
        if (!element) return std::nullopt;
        dictionary.members.push_back({key, std::move(*element)});
    }
    return dictionary;
}

std::optional<xml::Element> elementOf(const Value& value) {
    switch (value.kind) {
        case Value::Kind::Date: {
            if (!(std::fabs(value.number) < 3e11)) return std::nullopt;
            auto text = xml::dateText(static_cast<std::int64_t>(std::floor(value.number)) +
                                      referenceSeconds);
            if (!text) return std::nullopt;
            return xml::Element{"date", std::move(*text), {}};
        }
        case Value::Kind::String:
            return xml::Element{"string", value.bytes, {}};
        case Value::Kind::Number: {
            char text[40];
            if (std::trunc(value.number) == value.number && std::fabs(value.number) < 9e15) {
                std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value.number));
                return xml::Element{"integer", text, {}};
            }
            if (!std::isfinite(value.number)) return std::nullopt;
            std::snprintf(text, sizeof text, "%.17g", value.number);
            return xml::Element{"real", text, {}};
        }
        case Value::Kind::Boolean:
            return xml::Element{value.boolean ? "true" : "false", {}, {}};
        case Value::Kind::Data:
            return xml::Element{"data", xml::base64(value.bytes), {}};
        case Value::Kind::Dictionary:
            return dictionaryOf(value.entries);
    }
    return std::nullopt;
}

std::optional<Value> valueOf(const xml::Element& element) {
    const std::string& tag = element.tag;
    if (tag == "true" || tag == "false") return standIn::boolean(tag == "true");
    if (tag == "dict") {
        std::vector<standIn::Entry> entries;
        for (const auto& [key, inner] : element.members) {
            auto value = valueOf(inner);
            if (!value) return std::nullopt;
            entries.push_back({key, std::move(*value)});
        }
        return standIn::dictionary(std::move(entries));
    }
    if (tag == "string") return standIn::string(element.text);
    if (tag == "data") {
        auto bytes = xml::fromBase64(element.text);
        if (!bytes) return std::nullopt;
        return standIn::data(std::move(*bytes));
    }
    if (tag == "date") {
        const auto seconds = xml::secondsOfDateText(element.text);
        if (!seconds) return std::nullopt;
        return standIn::date(static_cast<double>(*seconds - referenceSeconds));
    }
    if (tag == "integer" || tag == "real") {
        const auto number = xml::numberOfText(element.text, tag == "integer");
        if (!number) return std::nullopt;
        return standIn::number(*number);
    }
    // An array, which no domain holds.
    return std::nullopt;
}

}  // namespace

std::optional<std::string> xmlPropertyList(const Domain& domain) {
    std::vector<standIn::Entry> entries;
    for (const auto& [key, value] : domain) entries.push_back({key, value});
    const auto root = dictionaryOf(entries);
    if (!root) return std::nullopt;
    return xml::document(*root, xml::DataLayout::OnALineOfItsOwn);
}

std::string binaryPropertyList(const Domain& domain) { return standIn::formatDomain(domain); }

std::optional<Domain> parsePropertyList(std::string_view text) {
    if (auto domain = standIn::parseDomain(text)) return domain;
    const auto root = xml::parseDocument(text);
    if (!root) return std::nullopt;
    const auto dictionary = valueOf(*root);
    if (!dictionary) return std::nullopt;
    Domain domain;
    for (const auto& [key, inner] : dictionary->entries) domain[key] = inner;
    return domain;
}

}  // namespace darwin_stand_in
