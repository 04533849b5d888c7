#pragma once

// The parse of a split command line against one command's argument definitions and the
// built-in requests looked for after them (help, hidden help, the JSON dump). It decides; it
// prints nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/builtins.h"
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
    // Whether this very definition was given: a program reads its own arguments through the
    // definitions it declared, so that no key is spelt twice.
    bool has(const ArgumentDefinition& definition) const;
};

// Whether the parser implements the parsing strategy: the default, scanning for a value,
// unconditional and post-terminator. A command with an argument of any other strategy is not
// parsed at all (the checks of the definition name it): its line ends in the internal error
// "unimplemented" rather than being parsed as something it does not say.
bool isImplementedStrategy(ParsingStrategy strategy);

// The request is one of those that the table has looked for after the command's own arguments.
using ParseResult = std::variant<ParsedValues, BuiltinRequest, ParseError>;

// Parses the elements for the last command of the path: its own argument definitions first
// (values given to a flag, missing values and disallowed values are errors at once), then the
// built-in requests recognized after them, in the table's order, then whatever is left over
// (unknown options before extra values). Required arguments that got no value are reported only
// once nothing else is wrong, so that a help request on an incomplete line is still answered. A
// command that uses a parsing strategy the parser does not implement is refused whole, with
// InternalUnimplemented.
ParseResult parseCommandLine(const CommandPath& path, std::vector<Element> elements);

}  // namespace cli
