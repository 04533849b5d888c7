#pragma once

// What the bash, zsh and fish script generators have in common: filling the holes of their
// fixed texts, quoting, and the function names that every script derives alike from the
// command description.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/description.h"

namespace cli {

// The names of the holes of a fixed text, each with the text that fills it.
using TextHoles = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Replaces every @NAME@ of `text` (capital letters and underscores between two "@") that
// `holes` names. Everything else stays as it is, so that a shell's own "${array[@]}", "[@]" and
// "@(...)" pass through; filled-in values are not scanned again.
std::string fillHoles(std::string_view text, TextHoles holes);

// Makes `text` safe between the single quotes of bash or zsh: each ' becomes '\''.
std::string singleQuoteEscaped(std::string_view text);

// Puts a backslash in front of each character of `special` and doubles every backslash.
std::string backslashEscaped(std::string_view text, std::string_view special);

// The names from the top command down to `command`: a description of a command below the top
// one names the commands above it, and a script always completes from the top command's word.
std::vector<std::string> commandPath(const CommandDescription& command);

// Two underscores and the top command's name: the start of every support function's name.
std::string supportFunctionPrefix(const std::vector<std::string>& path);

// One underscore and the names of the path joined with underscores.
std::string commandFunctionName(const std::vector<std::string>& path);

// Hidden subcommands are never offered, and nothing below them is.
std::vector<const CommandDescription*> displayedSubcommands(const CommandDescription& command);

}  // namespace cli
