#include "cli/elements.h"

#include <utf8proc.h>

#include <algorithm>
#include <string_view>

namespace cli {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The user-perceived characters of a name, as byte ranges. Names are almost always ASCII, where
// every byte is a character; only other names pay for grapheme segmentation. A byte that does
// not decode is a character of its own, so malformed input still splits and shows as typed.
std::vector<std::string_view> charactersOf(std::string_view text) {
    std::vector<std::string_view> characters;
    if (isAscii(text)) {
        characters.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) characters.push_back(text.substr(i, 1));
        return characters;
    }
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t offset = 0;
    utf8proc_ssize_t clusterStart = 0;
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    auto endCluster = [&](utf8proc_ssize_t end) {
        if (end > clusterStart) {
            characters.push_back(text.substr(static_cast<std::size_t>(clusterStart),
                                             static_cast<std::size_t>(end - clusterStart)));
        }
        clusterStart = end;
    };
    while (offset < size) {
        utf8proc_int32_t codepoint = -1;
        const utf8proc_ssize_t length = utf8proc_iterate(bytes + offset, size - offset, &codepoint);
        if (length < 0 || codepoint < 0) {
            endCluster(offset);
            endCluster(offset + 1);
            offset += 1;
            previous = -1;
            state = 0;
            continue;
        }
        if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, codepoint, &state)) {
            endCluster(offset);
        }
        previous = codepoint;
        offset += length;
    }
    endCluster(offset);
    return characters;
}

Element optionElement(Name name, std::optional<std::string> attachedValue, Position position,
                      const ArgumentText& typed) {
    Element element;
    element.kind = Element::Kind::Option;
    element.name = std::move(name);
    element.attachedValue = std::move(attachedValue);
    element.position = position;
    element.typed = typed;
    return element;
}

Element valueElement(const std::string& text, std::size_t index) {
    Element element;
    element.kind = Element::Kind::Value;
    element.value = text;
    element.position = Position{index, std::nullopt};
    element.typed = text;
    return element;
}

// Splits the text after the dashes at its first "=": the name, and the attached value if any.
struct NameAndValue {
    std::string_view name;
    std::optional<std::string> attachedValue;
};

NameAndValue splitAtEquals(std::string_view text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, equals), std::string(text.substr(equals + 1))};
}

}  // namespace

std::variant<std::vector<Element>, InvalidOption> splitArguments(
    const std::vector<std::string>& arguments) {
    std::vector<Element> elements;
    if (arguments.empty()) return elements;
    elements.reserve(arguments.size());
    bool afterTerminator = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (afterTerminator) {
            elements.push_back(valueElement(argument, index));
            continue;
        }
        const std::size_t dashes = std::min(argument.find_first_not_of('-'), argument.size());
        if (dashes == 0 || argument == "-") {
            elements.push_back(valueElement(argument, index));
            continue;
        }
        if (argument == "--") {
            Element terminator;
            terminator.kind = Element::Kind::Terminator;
            terminator.position = Position{index, std::nullopt};
            terminator.typed = argument;
            elements.push_back(std::move(terminator));
            afterTerminator = true;
            continue;
        }
        if (dashes >= 3) return InvalidOption{argument};

        auto [name, attachedValue] = splitAtEquals(std::string_view(argument).substr(dashes));
        if (name.empty()) return InvalidOption{argument};
        const Position position{index, std::nullopt};
        const ArgumentText typed(argument);
        if (dashes == 2) {
            elements.push_back(optionElement(longName(std::string(name)), std::move(attachedValue),
                                             position, typed));
            continue;
        }

        const std::vector<std::string_view> characters = charactersOf(name);
        if (characters.size() == 1) {
            elements.push_back(optionElement(Name{NameKind::Short, std::string(name)},
                                             std::move(attachedValue), position, typed));
            continue;
        }
        const bool formsGroup = !attachedValue.has_value();
        elements.push_back(optionElement(singleDashName(std::string(name)),
                                         std::move(attachedValue), position, typed));
        if (!formsGroup) continue;
        for (std::size_t offset = 0; offset < characters.size(); ++offset) {
            elements.push_back(optionElement(Name{NameKind::Short, std::string(characters[offset])},
                                             std::nullopt, Position{index, offset}, typed));
        }
    }
    return elements;
}

}  // namespace cli
