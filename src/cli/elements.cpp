#include "cli/elements.h"

#include <algorithm>

#include "cli/unicode.h"

namespace cli {

namespace {

Element optionElement(NameView name, std::optional<std::string_view> attachedValue,
                      Position position, std::string_view typed) {
    Element element;
    element.kind = Element::Kind::Option;
    element.name = name;
    element.attachedValue = attachedValue;
    element.position = position;
    element.typed = typed;
    return element;
}

Element valueElement(std::string_view text, std::size_t index) {
    Element element;
    element.kind = Element::Kind::Value;
    element.position = Position{index, std::nullopt};
    element.typed = text;
    return element;
}

// Splits the text after the dashes at its first "=": the name, and the attached value if any.
struct NameAndValue {
    std::string_view name;
    std::optional<std::string_view> attachedValue;
};

// Only the first "=" splits: "define=a=b" gives the name "define" and the value "a=b". "name="
// gives an empty value, which differs from no value.
NameAndValue splitAtEquals(std::string_view text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// Room for `more` elements: a long group's members in one allocation of the size they need, where
// doubling would hold up to three times that at its peak (bench/arguments.sh); still geometric,
// so that many groups do not make it quadratic.
void makeRoom(std::vector<Element>& elements, std::size_t more) {
    const std::size_t needed = elements.size() + more;
    if (needed > elements.capacity()) {
        // With 3 elements in a capacity of 4, "-abc" needs 7, so this reserves max(7, 8) = 8.
        elements.reserve(std::max(needed, 2 * elements.capacity()));
    }
}

}  // namespace

Result<std::vector<Element>, ParseError> splitArguments(const std::vector<std::string>& arguments) {
    std::vector<Element> elements;
    if (arguments.empty()) return elements;
    elements.reserve(arguments.size());
    bool afterTerminator = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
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
            elements.push_back(terminator);
            afterTerminator = true;
            continue;
        }
        if (dashes >= 3) return InvalidOption{std::string(argument)};

        const auto [name, attachedValue] = splitAtEquals(argument.substr(dashes));
        if (name.empty()) return InvalidOption{std::string(argument)};
        const Position position{index, std::nullopt};
        if (dashes == 2) {
            elements.push_back(
                optionElement({NameKind::Long, name}, attachedValue, position, argument));
            continue;
        }

        const auto letters = static_cast<std::size_t>(graphemeCount(name));
        if (letters == 1) {
            elements.push_back(
                optionElement({NameKind::Short, name}, attachedValue, position, argument));
            continue;
        }
        makeRoom(elements, attachedValue ? 1 : 1 + letters);
        elements.push_back(
            optionElement({NameKind::LongWithSingleDash, name}, attachedValue, position, argument));
        if (attachedValue) continue;
        GraphemeCursor cursor(name);
        for (std::size_t offset = 0; !cursor.atEnd(); ++offset) {
            elements.push_back(optionElement({NameKind::Short, cursor.next()}, std::nullopt,
                                             Position{index, offset}, argument));
        }
    }
    return elements;
}

}  // namespace cli
