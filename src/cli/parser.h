#pragma once

// The parse of a split command line against a command and its subcommands: each command's own
// arguments, the subcommand that the line names, and the built-in requests looked for before and
// after them. It decides; it prints nothing.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/builtins.h"
#include "cli/elements.h"
#include "cli/errors.h"
#include "cli/model.h"

namespace cli {

// One use of an argument definition on the command line.
struct ParsedValue {
    std::size_t command = 0;   // the depth of the definition's command on the line's path
    std::size_t argument = 0;  // the definition's place among its command's arguments
    std::optional<Name> name;  // the name it was given under; nothing for a positional value
    Position where;
    std::optional<std::string> value;  // options and positionals; nothing for a flag
};

struct ParsedValues;

// What the line said about one command of its path, read through the handles that the
// command's declaration gave: a handle names an argument by its place in its own command.
class CommandValues {
public:
    // Whether the flag was given, and how often.
    bool flag(const FlagHandle& flag) const;
    std::size_t count(const FlagHandle& flag) const;
    // The last value given to the argument; nothing when none was.
    std::optional<std::string> value(const ValueHandle& argument) const;
    // Every value given to it, in command-line order.
    std::vector<std::string> values(const ValueHandle& argument) const;
    // The values of the subcommand, when the line chose it.
    std::optional<CommandValues> subcommand(const SubcommandHandle& subcommand) const;

private:
    friend struct ParsedValues;
    CommandValues(const ParsedValues& line, std::size_t depth) : line_(&line), depth_(depth) {}
    bool isUseOf(const ParsedValue& use, std::size_t argument) const;

    const ParsedValues* line_;
    std::size_t depth_;
};

// What the command line said about the arguments of the commands it chose, in command-line
// order. The root command's are read here, a subcommand's through subcommand().
struct ParsedValues {
    std::vector<std::string> subcommands;  // the command names chosen below the root, in order
    std::vector<ParsedValue> uses;

    CommandValues root() const { return {*this, 0}; }
    bool flag(const FlagHandle& flag) const { return root().flag(flag); }
    std::size_t count(const FlagHandle& flag) const { return root().count(flag); }
    std::optional<std::string> value(const ValueHandle& argument) const {
        return root().value(argument);
    }
    std::vector<std::string> values(const ValueHandle& argument) const {
        return root().values(argument);
    }
    std::optional<CommandValues> subcommand(const SubcommandHandle& subcommand) const {
        return root().subcommand(subcommand);
    }
};

// A line that parses: the commands it chose, from the root, and either the request that the
// library answers for them or the values to run the last one with.
struct ParsedLine {
    CommandPath path;
    std::optional<BuiltinRequest> request;  // one looked for after the commands' own arguments
    ParsedValues values;
};

// A line that does not: its error, and the commands from the root to the one the error concerns,
// whose definitions and usage its report shows.
struct ParseFailure {
    ParseError error;
    CommandPath path;
};

// Parses the elements for the root and the subcommands they choose: each command's own arguments
// (their errors at once), the requests after them, the leftovers, and last what is missing, so
// that a help request on an incomplete line is still answered.
Result<ParsedLine, ParseFailure> parseCommandLine(const CommandDefinition& root,
                                                  std::vector<Element> elements);

// A request looked for before the command's own arguments, with the value it was given.
struct RequestFound {
    BuiltinRequest request;
    std::optional<std::string> value;
};

// The first request looked for before the command's own arguments that the line makes: as an
// option with a value (the last of several counts), else as a flag, knowing nothing else of it.
std::optional<RequestFound> requestBeforeOwnArguments(
    std::span<const CommandDefinition* const> path, const std::vector<Element>& elements);

}  // namespace cli
