#pragma once

// The requests that the interface answers itself, in one table: their names, when a command line
// is looked through for them and in what precedence, whether they take a value, and how help
// screens and descriptions list them. The entry, the parser, the library's check of a definition,
// the help screen, the description, the messages and the completion requests read them here, and
// the help command that descriptions list and that a command with subcommands answers.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/model.h"

namespace cli {

// In the order of the table below.
enum class BuiltinRequest { CompletionCallback, CompletionScript, Version, Help, HiddenHelp, Dump };

// When a request is looked for. The entry takes the steps in this order; within a step the first
// request of the table that is present decides.
enum class Recognition {
    FirstArgument,       // the first argument as written, before the line is split
    BeforeOwnArguments,  // an option of the split line, before the command's own arguments
    AfterOwnArguments,   // an option that the command's own arguments left, with or without a
                         // value, a group's letter included; nothing after "--"
};

// Where a request's names come from.
enum class BuiltinNames {
    WholeArgument,  // `word`, the whole argument
    LongName,       // "--" and `word`
    Help,           // the help names in force on the path
    HiddenHelp,     // the long help name followed by "-hidden"
    Version,        // "--version", where some command of the path has a version text
};

struct Builtin {
    BuiltinRequest request;
    Recognition recognition;
    BuiltinNames names;
    std::string_view word = {};  // WholeArgument and LongName: the argument, or the long name
    // Only on the root command's line; below it the name is free for a command's own use.
    bool rootOnly = false;
    // Non-empty: takes an optional value, which messages show as "<valueName>". Otherwise any
    // value attached to the request is ignored.
    std::string_view valueName = {};
    // Non-empty: listed with this text after a command's own options in help screens and in the
    // description, and so completed by the scripts.
    std::string_view help = {};
};

// The table. Its order is the order of the enumeration, the precedence within each step, and the
// order in which help screens and descriptions list the requests.
inline constexpr std::array<Builtin, 6> builtins = {{
    {.request = BuiltinRequest::CompletionCallback,
     .recognition = Recognition::FirstArgument,
     .names = BuiltinNames::WholeArgument,
     .word = "---completion",
     .rootOnly = true},
    {.request = BuiltinRequest::CompletionScript,
     .recognition = Recognition::BeforeOwnArguments,
     .names = BuiltinNames::LongName,
     .word = "generate-completion-script",
     .rootOnly = true,
     .valueName = "shell"},
    {.request = BuiltinRequest::Version,
     .recognition = Recognition::AfterOwnArguments,
     .names = BuiltinNames::Version,
     .help = "Show the version."},
    {.request = BuiltinRequest::Help,
     .recognition = Recognition::AfterOwnArguments,
     .names = BuiltinNames::Help,
     .help = "Show help information."},
    {.request = BuiltinRequest::HiddenHelp,
     .recognition = Recognition::AfterOwnArguments,
     .names = BuiltinNames::HiddenHelp},
    {.request = BuiltinRequest::Dump,
     .recognition = Recognition::AfterOwnArguments,
     .names = BuiltinNames::LongName,
     .word = "experimental-dump-help"},
}};

constexpr const Builtin& builtin(BuiltinRequest request) {
    return builtins[static_cast<std::size_t>(request)];
}

// The word that help is named after: its short name is the first letter, its long name the word,
// and the help command has it as its name.
inline constexpr std::string_view helpWord = "help";
inline constexpr std::array<NameView, 2> defaultHelpNames = {
    {{NameKind::Short, helpWord.substr(0, 1)}, {NameKind::Long, helpWord}}};

// The names of the requests on one path. What they depend on (whether the path is the root's,
// the help names in force, the version text in force) is read once.
class BuiltinNamesInForce {
public:
    explicit BuiltinNamesInForce(std::span<const CommandDefinition* const> path);

    // The names by which the command line of the path's last command gives the request as an
    // option: none for a whole argument, and none where the request is not in force on the path
    // (below the root for a root-only one, without help names, without a version text).
    std::vector<Name> of(const Builtin& builtin) const;

    // Calls `visit` with each of those names, as a view into the path's definitions, the table
    // or a name made for the call, until it returns true; whether it did. Nothing is kept, so
    // that the parser may look for each name among all the options of a line.
    template <typename Visit>
    bool any(const Builtin& builtin, Visit&& visit) const {
        if (builtin.rootOnly && !root_) return false;
        switch (builtin.names) {
            case BuiltinNames::WholeArgument:
                return false;
            case BuiltinNames::LongName:
                return visit(NameView{NameKind::Long, builtin.word});
            case BuiltinNames::Help:
                if (setHelpNames_ != nullptr) {
                    for (const Name& name : *setHelpNames_) {
                        if (visit(NameView(name))) return true;
                    }
                    return false;
                }
                return visit(defaultHelpNames[0]) || visit(defaultHelpNames[1]);
            case BuiltinNames::HiddenHelp: {
                const std::optional<std::string> hidden = hiddenHelpName();
                return hidden && visit(NameView{NameKind::Long, *hidden});
            }
            case BuiltinNames::Version:
                return version_ != nullptr && visit(NameView{NameKind::Long, "version"});
        }
        return false;
    }

    // The version text that `--version` prints: the innermost one of the path; nothing without.
    const std::string* version() const { return version_; }

private:
    // The first long help name followed by "-hidden"; nothing without a long help name.
    std::optional<std::string> hiddenHelpName() const;

    bool root_ = true;
    const std::vector<Name>* setHelpNames_ = nullptr;  // nullptr: the default pair is in force
    const std::string* version_ = nullptr;
};

// BuiltinNamesInForce(path).of(builtin), for one request.
std::vector<Name> builtinNames(const Builtin& builtin, const CommandPath& path);

// The request that the first argument makes as a whole; nothing when it makes none.
std::optional<BuiltinRequest> requestByFirstArgument(const std::vector<std::string>& arguments);

// A listed request as an argument among the command's own: a flag of these names (an option, for
// one that takes a value) with its help text.
ArgumentDefinition listedArgument(const Builtin& builtin, std::vector<Name> names);

// Calls `list` with each request listed on the path, in the table's order, as its argument: what
// help screens and descriptions show after the command's own arguments.
template <typename List>
void forEachListedBuiltin(const CommandPath& path, List&& list) {
    const BuiltinNamesInForce names(path);
    for (const Builtin& builtin : builtins) {
        if (builtin.help.empty()) continue;
        std::vector<Name> listed = names.of(builtin);
        if (!listed.empty()) list(listedArgument(builtin, std::move(listed)));
    }
}

// The help names in force for the path: set by the innermost command that sets any, else "-h"
// and "--help".
std::vector<Name> helpNames(const CommandPath& path);

// The `help` subcommand, named helpWord: listed by every description below its command, whether
// or not the command's parser knows it; answered by a root command that has subcommands of its
// own, with the help screen of the subcommands it names.
CommandDefinition builtInHelpCommand();

}  // namespace cli
