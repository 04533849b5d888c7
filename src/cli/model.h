#pragma once

// The declarative model of a command line: commands, their configuration and their argument
// definitions. Everything the interface shows or parses (usage line, help screen, error
// messages, the command description, completion scripts) is a pure function of this model.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// ---------------------------------------------------------------------------------------------
// Names

enum class NameKind {
    Long,                // written "--" + name
    Short,               // written "-" + one character
    LongWithSingleDash,  // written "-" + a name of two or more characters
};

// A name as a command line spells it: a view of the argument's text, valid while the argument
// is. Splitting yields these, so that no name is copied unless an error or a parsed value keeps
// it.
struct NameView {
    NameKind kind = NameKind::Long;
    std::string_view name;  // without dashes

    friend bool operator==(NameView a, NameView b) { return a.kind == b.kind && a.name == b.name; }
};

struct Name {
    NameKind kind = NameKind::Long;
    std::string name;  // without dashes

    Name() = default;
    Name(NameKind nameKind, std::string text) : kind(nameKind), name(std::move(text)) {}
    explicit Name(NameView view) : kind(view.kind), name(view.name) {}

    // The written form: "--force", "-h", "-help".
    std::string written() const { return (kind == NameKind::Long ? "--" : "-") + name; }
    operator NameView() const { return {kind, name}; }
    friend bool operator==(const Name&, const Name&) = default;
};

inline Name longName(std::string name) { return {NameKind::Long, std::move(name)}; }
inline Name shortName(char letter) { return {NameKind::Short, std::string(1, letter)}; }
inline Name singleDashName(std::string name) {
    return {NameKind::LongWithSingleDash, std::move(name)};
}

// ---------------------------------------------------------------------------------------------
// Argument definitions

enum class ArgumentKind {
    Flag,        // named, takes no value
    Option,      // named, takes a value
    Positional,  // unnamed
};

// Ordered from most to least visible: a help screen at a level shows every definition whose
// visibility is at most that level.
enum class Visibility { Default = 0, Hidden = 1, Private = 2 };

// Where an argument's values come from on the command line.
enum class ParsingStrategy {
    Default,            // the next argument, when it is a plain value; a positional: the next one
    ScanningForValue,   // the next plain value that nothing took, before "--"
    Unconditional,      // the next argument, whatever it is
    UpToNextOption,     // every plain value up to the next option or "--"
    AllRemainingInput,  // every argument after it, whatever it is; a positional: from its first
    PostTerminator,     // the plain values after "--"
    AllUnrecognized,    // every argument that nothing else takes, unknown options included
};

struct ValueDescription {
    std::string value;
    std::string description;  // may be empty
};

struct Discussion {
    enum class Kind { None, Static, ValueList };
    Kind kind = Kind::None;
    std::string text;                      // the static text, or the value list's preamble
    std::vector<ValueDescription> values;  // the value list, in the type's order

    static Discussion staticText(std::string text) { return {Kind::Static, std::move(text), {}}; }
    static Discussion valueList(std::vector<ValueDescription> values, std::string preamble = {}) {
        return {Kind::ValueList, std::move(preamble), std::move(values)};
    }
};

// A program's routine for the custom completion kinds: the words the script passed on (without
// the two leading integers), the place among them of the word being completed, and the part of
// that word before the cursor. A CustomAsync one runs on a thread of its own.
using CompletionRoutine = std::function<std::vector<std::string>(
    const std::vector<std::string>& words, std::int64_t index, const std::string& prefix)>;
// The deprecated form: all words, unparsed.
using DeprecatedCompletionRoutine =
    std::function<std::vector<std::string>(const std::vector<std::string>& words)>;

struct CompletionKind {
    enum class Kind {
        Default,  // no completion object in the description
        List,
        File,
        Directory,
        ShellCommand,
        Custom,
        CustomAsync,
        CustomDeprecated,
    };
    Kind kind = Kind::Default;
    std::vector<std::string> values;                // List: the candidates; File: the extensions
    std::string command;                            // ShellCommand: the command that prints them
    CompletionRoutine routine;                      // Custom and CustomAsync
    DeprecatedCompletionRoutine deprecatedRoutine;  // CustomDeprecated

    static CompletionKind list(std::vector<std::string> values) {
        CompletionKind k;
        k.kind = Kind::List;
        k.values = std::move(values);
        return k;
    }
    static CompletionKind file(std::vector<std::string> extensions = {}) {
        CompletionKind k;
        k.kind = Kind::File;
        k.values = std::move(extensions);
        return k;
    }
    static CompletionKind directory() {
        CompletionKind k;
        k.kind = Kind::Directory;
        return k;
    }
    static CompletionKind shellCommand(std::string command) {
        CompletionKind k;
        k.kind = Kind::ShellCommand;
        k.command = std::move(command);
        return k;
    }
    static CompletionKind customRoutine(CompletionRoutine routine) {
        CompletionKind k;
        k.kind = Kind::Custom;
        k.routine = std::move(routine);
        return k;
    }
    static CompletionKind customAsyncRoutine(CompletionRoutine routine) {
        CompletionKind k;
        k.kind = Kind::CustomAsync;
        k.routine = std::move(routine);
        return k;
    }
    static CompletionKind customDeprecatedRoutine(DeprecatedCompletionRoutine routine) {
        CompletionKind k;
        k.kind = Kind::CustomDeprecated;
        k.deprecatedRoutine = std::move(routine);
        return k;
    }
};

// One flag, option or positional argument.
struct ArgumentDefinition {
    ArgumentKind kind = ArgumentKind::Flag;
    std::vector<Name> names;  // declared order; empty for a positional argument
    std::string key;          // the declared field this definition sets
    std::string valueName;    // shown as "<valueName>"; empty: derived (valueNameOf)
    std::string help;         // one-line abstract; may be empty
    Discussion discussion;
    std::optional<std::string> defaultValue;  // as help shows it; "true" for a flag on by default
    std::vector<std::string> allowedValues;
    bool optional = true;
    bool repeating = false;
    Visibility visibility = Visibility::Default;
    std::string sectionTitle;  // non-empty: the help section of that title
    // Set on each of the several definitions that one declared field produces together (a
    // flag and its negated form); such members follow one another and share `key`.
    bool composite = false;
    // The definitions of this key exclude one another: a line gives one of them, not two.
    bool exclusive = false;
    ParsingStrategy parsingStrategy = ParsingStrategy::Default;
    CompletionKind completion;

    bool isNamed() const { return kind != ArgumentKind::Positional; }
    bool takesValue() const { return kind != ArgumentKind::Flag; }
    // A positional argument of the post-terminator strategy takes the values that follow "--",
    // and the usage line shows it after "--".
    bool takesValuesAfterTerminator() const {
        return !isNamed() && parsingStrategy == ParsingStrategy::PostTerminator;
    }
};

// ---------------------------------------------------------------------------------------------
// Commands
//
// A command may have subcommands, in groups or not: the parser descends into the one that a line
// names after the command's positional arguments, or else into its default subcommand.

struct CommandDefinition;

struct SubcommandGroup {
    std::string title;  // its help section is titled title + " Subcommands"
    std::vector<CommandDefinition> subcommands;
};

struct CommandDefinition {
    // The command's type name; the command name is derived from it by the command name rule
    // unless `name` is set.
    std::string typeName;
    std::string name;
    std::string abstract;
    std::string discussion;
    std::string version;               // non-empty: `--version` prints it
    std::optional<std::string> usage;  // replaces the built usage line
    bool shouldDisplay = true;         // listed among its parent's subcommands in help
    std::vector<std::string> aliases;
    std::string superCommandName;  // on a root command: a name to put in front of its path

    std::vector<ArgumentDefinition> arguments;  // declared order

    std::vector<CommandDefinition> subcommands;    // ungrouped, in configuration order
    std::vector<SubcommandGroup> groups;           // named groups, in configuration order
    std::optional<std::string> defaultSubcommand;  // the command name of one subcommand

    // The help names set by this command; nothing: those of the nearest command above that
    // sets them, else the default "-h" and "--help". An empty list means no help flag.
    std::optional<std::vector<Name>> helpNames;
};

// The chain of commands from the root to the command concerned; never empty.
using CommandPath = std::vector<const CommandDefinition*>;

// ---------------------------------------------------------------------------------------------
// Handles: how a program names what it declared when it reads a parsed line. By place and name,
// not by address, so that a handle reads any copy of the definition.

// A flag, by its place among its command's arguments.
struct FlagHandle {
    std::size_t index = 0;
};
// An option or a positional argument, by its place among its command's arguments.
struct ValueHandle {
    std::size_t index = 0;
};
// A subcommand of a command, by its command name.
struct SubcommandHandle {
    std::string name;
};

}  // namespace cli
