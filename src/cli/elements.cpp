#include "cli/elements.h"

#include <string_view>

#include "cli/text.h"

namespace cli {

namespace {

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

        const std::vector<std::string_view> characters = graphemeClusters(name);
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
