#pragma once

// Errors of the command line as plain data. They are raised where they are found, carry what
// their messages need, and become text in one place (the error report).

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/model.h"
#include "cli/result.h"

namespace cli {

// Where an element came from: the index of the argument among the arguments after the program
// name, and for a member of a single-dash group the offset of its character in the group.
struct Position {
    std::size_t index = 0;
    std::optional<std::size_t> offset;
    friend bool operator==(const Position&, const Position&) = default;
};

struct UnknownOption {
    Position where;
    Name name;
};
struct InvalidOption {
    std::string text;  // the argument as typed
};
struct MissingValueForOption {
    Position where;
    Name name;
};
struct MissingValueOrUnknownCompositeOption {
    Position where;
    Name letter;  // the letter that wants a value
    Name group;   // the whole single-dash group
};
struct UnexpectedValueForOption {
    Position where;
    Name name;
    std::string value;  // the text after "="; may be empty
};
struct LeftoverValue {
    Position where;
    std::string text;  // as typed
};
struct UnexpectedExtraValues {
    std::vector<LeftoverValue> values;
};
// One use of an exclusive field: where, and the argument as typed (a letter's whole group).
struct ExclusiveUse {
    Position where;
    std::string typed;
};
struct DuplicateExclusiveValues {
    ExclusiveUse earlier;
    ExclusiveUse later;
};
struct NoValue {
    std::string key;  // the argument definitions of this key got no value
};
struct UnableToParseValue {
    std::optional<Position> where;
    std::optional<Name> name;  // when the value was given under a name
    std::string value;
    std::string key;                        // which argument definition
    std::optional<std::string> underlying;  // the conversion's own error description
};
// What a program's own validation of a parsed line refuses, in its words.
struct ValidationFailure {
    std::string message;
};
struct NotParentCommand {
    std::string name;
};
struct MissingRequiredSubcommand {};
// The completion-script request names the shells that it has scripts for, in the order in which
// the message lists them.
struct UnsupportedShell {
    std::optional<std::string> name;
    std::vector<std::string> supported;
};
struct UnsupportedAutodetectedShell {
    std::vector<std::string> supported;
};
struct InternalInvalidState {};

using ParseError =
    std::variant<UnknownOption, InvalidOption, MissingValueForOption,
                 MissingValueOrUnknownCompositeOption, UnexpectedValueForOption,
                 UnexpectedExtraValues, DuplicateExclusiveValues, NoValue, UnableToParseValue,
                 ValidationFailure, NotParentCommand, MissingRequiredSubcommand, UnsupportedShell,
                 UnsupportedAutodetectedShell, InternalInvalidState>;

}  // namespace cli
