#pragma once

// A command line split into elements: options, plain values and the terminator.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/errors.h"
#include "cli/model.h"

namespace cli {

// The text of one argument, shared by every element that came from it. A single-dash group of n
// characters yields n + 1 elements; a copy of the argument in each made splitting one argument of
// the system's largest size (128 KiB) take gigabytes and half a minute.
class ArgumentText {
public:
    ArgumentText() = default;
    ArgumentText(const std::string& text) : text_(std::make_shared<const std::string>(text)) {}

    const std::string& str() const { return text_ ? *text_ : empty(); }
    operator const std::string&() const { return str(); }
    friend bool operator==(const ArgumentText& a, std::string_view b) { return a.str() == b; }

private:
    static const std::string& empty() {
        static const std::string nothing;
        return nothing;
    }
    std::shared_ptr<const std::string> text_;
};

struct Element {
    enum class Kind { Option, Value, Terminator };
    Kind kind = Kind::Value;
    Name name;                                 // Option: the name as parsed
    std::optional<std::string> attachedValue;  // Option: the text after "=", possibly empty
    std::string value;                         // Value: the text
    Position position;
    ArgumentText typed;  // the argument as typed (for a group member: the whole argument)

    bool isOption() const { return kind == Kind::Option; }
};

// Splits the arguments (without the program name). The first malformed argument is an
// InvalidOption error.
std::variant<std::vector<Element>, InvalidOption> splitArguments(
    const std::vector<std::string>& arguments);

}  // namespace cli
