#pragma once

// The parse of a split command line against one command's argument definitions and the
// built-in requests (help, hidden help, the JSON dump). It decides; it prints nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/elements.h"
#include "cli/errors.h"
#include "cli/model.h"

namespace cli {

// One use of an argument definition on the command line.
struct ParsedValue {
    const ArgumentDefinition* definition = nullptr;
    std::optional<Name> name;  // the name it was given under; nothing for a positional value
    Position where;
    std::optional<std::string> value;  // options and positionals; nothing for a flag
};

// What the command line said about the command's own arguments, in command-line order.
struct ParsedValues {
    std::vector<ParsedValue> uses;

    // Whether any argument definition of this key was given (a flag: whether it is set).
    bool has(std::string_view key) const;
    // Every value given for the key, in command-line order: a repeated option gives them all,
    // whether or not it takes more than one.
    std::vector<std::string> values(std::string_view key) const;
    // The last value given for the key: the one that counts for a repeated single-valued option.
    std::optional<std::string> lastValue(std::string_view key) const;
};

// The requests that the interface answers itself, in their precedence.
enum class BuiltinRequest { Help, HiddenHelp, Dump };

using ParseResult = std::variant<ParsedValues, BuiltinRequest, ParseError>;

// Parses the elements for the last command of the path: its own argument definitions first
// (values given to a flag, missing values and disallowed values are errors at once), then the
// built-in requests, then whatever is left over (unknown options before extra values).
// Required arguments that got no value are reported only once nothing else is wrong, so that a
// help request on an incomplete line is still answered.
ParseResult parseCommandLine(const CommandPath& path, std::vector<Element> elements);

}  // namespace cli
