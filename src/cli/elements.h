#pragma once

// A command line split into elements: options, plain values and the terminator.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/errors.h"
#include "cli/model.h"

namespace cli {

struct Element {
    enum class Kind { Option, Value, Terminator };
    Kind kind = Kind::Value;
    Name name;                                // Option: the name as parsed
    std::optional<std::string> attachedValue;  // Option: the text after "=", possibly empty
    std::string value;                        // Value: the text
    Position position;
    std::string typed;  // the argument as typed (for a group member: the whole argument)

    bool isOption() const { return kind == Kind::Option; }
};

// Splits the arguments (without the program name). The first malformed argument is an
// InvalidOption error.
std::variant<std::vector<Element>, InvalidOption> splitArguments(
    const std::vector<std::string>& arguments);

}  // namespace cli
