#pragma once

// What the generated completion scripts and the program agree on: the form of a completion
// callback and the identifiers by which it names the argument to complete. Scripts write these
// and the callback reads them back, so each is defined here and nowhere else; the word that
// starts a callback is the callback request's, in the table of built-in requests.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/model.h"

namespace cli {

// A callback is the command's word, the callback request's word ("---completion"), the
// subcommands below the top command that lead to the argument's command, this end mark, the
// argument's identifier, and the words to complete.
inline constexpr std::string_view callbackPathEnd = "--";

// The identifier of a named argument: its preferred name as written on the command line, or
// "---", which names no argument, when it has none.
std::string namedArgumentIdentifier(const std::optional<Name>& preferredName);

// The identifier of a positional argument: "positional@" and its zero-based index among all the
// command's positional arguments, hidden ones included.
std::string positionalArgumentIdentifier(std::size_t index);
bool isPositionalArgumentIdentifier(std::string_view identifier);
// The index of a positional identifier; nothing unless the text after "positional@" is a
// decimal integer of zero or more.
std::optional<std::size_t> positionalArgumentIndex(std::string_view identifier);

// The words of a script's call of the callback, up to and including the identifier, with a blank
// between each two: "---completion", each command of `path` below the top one, "--" and the
// identifier. The words go in as given: a script that needs them escaped passes them escaped.
std::string callbackArguments(const std::vector<std::string>& path, std::string_view identifier);

}  // namespace cli
