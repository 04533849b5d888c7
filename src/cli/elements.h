#pragma once

// A command line split into elements: options, plain values and the terminator.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/errors.h"
#include "cli/model.h"

namespace cli {

// One element, as views of the argument it came from: nothing of the text is copied. A
// single-dash group of n characters yields n + 1 elements, and an argument may be as long as
// the system allows (128 KiB), so each costs only its own few words.
struct Element {
    enum class Kind { Option, Value, Terminator };
    Kind kind = Kind::Value;
    NameView name;                                  // Option: the name as parsed
    std::optional<std::string_view> attachedValue;  // Option: the text after "=", possibly empty
    Position position;
    // The argument as typed, which for a plain value is the value; a group member has the whole
    // group's argument.
    std::string_view typed;

    bool isOption() const { return kind == Kind::Option; }
};

// Splits the arguments (without the program name). The first malformed argument is an
// InvalidOption error. The elements refer to the arguments' text: the arguments must outlive
// them.
Result<std::vector<Element>, ParseError> splitArguments(const std::vector<std::string>& arguments);
Result<std::vector<Element>, ParseError> splitArguments(std::vector<std::string>&& arguments) =
    delete;

}  // namespace cli
