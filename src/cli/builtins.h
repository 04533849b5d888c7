#pragma once

// The requests that the interface answers itself, and the built-in flags that help screens and
// descriptions list after a command's own arguments, in one table: their names, when a command
// line is searched for them and in what precedence, whether they take a value, and how they are
// listed. The entry, the parser, the library's check of a definition, the help screen, the
// description, the messages and the completion-script request all read them here.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/model.h"

namespace cli {

// In the order of the table below.
enum class BuiltinRequest { CompletionCallback, CompletionScript, Version, Help, HiddenHelp, Dump };

// When a request is looked for. The entry takes the steps in this order; within a step, requests
// are looked for in the order of the table, the first one present decides.
enum class Recognition {
    // The very first argument, exactly as written, before the line is split: nothing else of
    // the line counts.
    FirstArgument,
    // An option among the split elements, before the command's own arguments are parsed: it wins
    // over everything on the line but a malformed argument.
    BeforeOwnArguments,
    // An option that the command's own arguments left, with or without an attached value, a
    // member of a single-dash group included; nothing after the terminator.
    AfterOwnArguments,
    // Never: the flag is listed, and its name is the library's, but the parser does not answer it
    // (a command's `--version` is an unknown option).
    NotAnswered,
};

// Where a request's names come from.
enum class BuiltinNames {
    Word,        // `word`, as written
    LongName,    // "--" and `word`
    Help,        // the help names in force on the path
    HiddenHelp,  // the long help name followed by "-hidden"
    Version,     // "--version", where some command of the path has a version text
};

struct Builtin {
    BuiltinRequest request;
    Recognition recognition;
    BuiltinNames names;
    std::string_view word = {};  // Word and LongName: the word, or the long name without dashes
    // Only on the root command's line; below it the name is free for a command's own use.
    bool rootOnly = false;
    // Non-empty: takes an optional value, which messages show as "<valueName>". Otherwise any
    // value attached to the request is ignored.
    std::string_view valueName = {};
    // Non-empty: listed with this text after a command's own options in help screens and in the
    // description, and so completed by the scripts.
    std::string_view help = {};
};

// The table. Its order is the order of the enumeration and the precedence within each step; the
// version flag, which nothing looks for, stands before help because it is listed first.
inline constexpr std::array<Builtin, 6> builtins = {{
    {.request = BuiltinRequest::CompletionCallback,
     .recognition = Recognition::FirstArgument,
     .names = BuiltinNames::Word,
     .word = "---completion",
     .rootOnly = true},
    {.request = BuiltinRequest::CompletionScript,
     .recognition = Recognition::BeforeOwnArguments,
     .names = BuiltinNames::LongName,
     .word = "generate-completion-script",
     .rootOnly = true,
     .valueName = "shell"},
    {.request = BuiltinRequest::Version,
     .recognition = Recognition::NotAnswered,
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

// The names of the requests on one path. What they depend on (whether the path is the root's,
// the help names in force, whether some command of the path has a version text) is read once.
class BuiltinNamesInForce {
public:
    explicit BuiltinNamesInForce(const CommandPath& path);

    // The names by which the command line of the path's last command gives the request as an
    // option: none for a word, and none where the request is not in force on the path (below
    // the root for a root-only one, without help names, without a version text).
    std::vector<Name> of(const Builtin& builtin) const;

    // Calls `visit` with each of those names, as a view into the path's definitions, the table
    // or a name made for the call, until it returns true; whether it did. Nothing is kept, so
    // that the parser may look for each name among all the options of a line.
    template <typename Visit>
    bool any(const Builtin& builtin, Visit&& visit) const {
        if (builtin.rootOnly && !root_) return false;
        switch (builtin.names) {
            case BuiltinNames::Word:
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
                return versioned_ && visit(NameView{NameKind::Long, "version"});
        }
        return false;
    }

private:
    static constexpr std::array<NameView, 2> defaultHelpNames = {
        {{NameKind::Short, "h"}, {NameKind::Long, "help"}}};

    // The first long help name followed by "-hidden"; nothing without a long help name.
    std::optional<std::string> hiddenHelpName() const;

    bool root_ = true;
    const std::vector<Name>* setHelpNames_ = nullptr;  // nullptr: the default pair is in force
    bool versioned_ = false;
};

// BuiltinNamesInForce(path).of(builtin), for one request.
std::vector<Name> builtinNames(const Builtin& builtin, const CommandPath& path);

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

}  // namespace cli
